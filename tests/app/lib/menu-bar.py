# Prints, as JSON, the labels of the menu bar that the running Quillary window shows, read from
# the accessibility tree (what a screen reader, and a user's eye, gets): [] when there is none.
# With "--left" after the process id, each label comes with the left edge of its item on screen.
import json
import sys

import gi

gi.require_version('Atspi', '2.0')
from gi.repository import Atspi  # noqa: E402


def find(node, role, depth=0):
    if node is None or depth > 12:
        return None
    if node.get_role() == role:
        return node
    for i in range(node.get_child_count()):
        found = find(node.get_child_at_index(i), role, depth + 1)
        if found:
            return found
    return None


pid = int(sys.argv[1])
desktop = Atspi.get_desktop(0)
labels = []
for i in range(desktop.get_child_count()):
    application = desktop.get_child_at_index(i)
    if application is None or application.get_process_id() != pid:
        continue
    bar = find(application, Atspi.Role.MENU_BAR)
    if bar:
        items = [bar.get_child_at_index(j) for j in range(bar.get_child_count())]
        if '--left' in sys.argv:
            labels = [[item.get_name(), item.get_extents(Atspi.CoordType.SCREEN).x] for item in items]
        else:
            labels = [item.get_name() for item in items]
print(json.dumps(labels))
