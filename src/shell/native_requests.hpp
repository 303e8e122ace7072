#pragma once
// The page scheme's native paths: drawings travel between a page and the native side as bytes,
// never as script strings.
//   POST quillary://app/.command/<name>  a command whose body argument is the request's body; its
//                                        other arguments are the header "X-Quillary-Args" (JSON,
//                                        percent-encoded); answers {"value": …} or {"error": …}
//   GET  quillary://app/.handout/<token> bytes a command handed out to this window, once
#include <string>
#include <string_view>

#include <webkit/webkit.h>

namespace quillary {
class App;
}

namespace quillary::shell {

bool is_native_path(std::string_view path);

// `window` is the label of the web view that sent the request, empty when it is not one of the
// application's own pages.
void serve_native(WebKitURISchemeRequest* request, std::string_view path, App& app, std::string window);

}  // namespace quillary::shell
