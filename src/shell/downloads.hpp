#pragma once
#include <webkit/webkit.h>

namespace quillary {

// Files a page hands out as downloads go to the user's download folder (the home folder when there
// is none) under their suggested name, numbered rather than overwriting or failing on a clash.
// Called for each web view's session (views driven by automation have a session of their own).
void save_downloads_to_download_folder(WebKitNetworkSession* session);

}  // namespace quillary
