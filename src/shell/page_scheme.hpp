#pragma once
#include <webkit/webkit.h>

namespace quillary::shell {

// Serves the embedded pages as quillary://app/<file>, each with the security policy header.
void register_page_scheme(WebKitWebContext* context);

}  // namespace quillary::shell
