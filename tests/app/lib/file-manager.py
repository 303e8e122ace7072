#!/usr/bin/python3
# A stand-in desktop file manager on the session bus: org.freedesktop.FileManager1.ShowItems
# appends each item URI it is asked to show to the file named by the first argument, one per line.
import sys

from gi.repository import Gio, GLib

INTERFACE = """
<node><interface name="org.freedesktop.FileManager1">
  <method name="ShowItems"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
</interface></node>"""
record = sys.argv[1]
loop = GLib.MainLoop()


def called(connection, sender, path, interface, method, parameters, invocation):
    uris, _startup = parameters.unpack()
    with open(record, "a") as out:
        out.writelines(uri + "\n" for uri in uris)
    invocation.return_value(None)


def acquired(connection, name):
    print("ready", flush=True)


def bus_ready(connection, name):
    connection.register_object("/org/freedesktop/FileManager1", Gio.DBusNodeInfo.new_for_xml(INTERFACE).interfaces[0],
                               called, None, None)


Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.FileManager1", Gio.BusNameOwnerFlags.NONE, bus_ready, acquired,
                 lambda *_: loop.quit())
loop.run()
