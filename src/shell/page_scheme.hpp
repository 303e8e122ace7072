#pragma once
#include <functional>
#include <string_view>

#include <webkit/webkit.h>

namespace quillary::shell {

// Answers a request for one of the native paths (see native_requests.hpp) under quillary://app/.
using NativeRoute = std::function<void(WebKitURISchemeRequest* request, std::string_view path)>;

// Serves the embedded pages as quillary://app/<file>, each with the security policy header, and
// hands the native paths to `native`.
void register_page_scheme(WebKitWebContext* context, NativeRoute native);

}  // namespace quillary::shell
