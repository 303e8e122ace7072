#include "shell/page_scheme.hpp"

#include <string>

#include "assets/web_assets.hpp"
#include "shell/native_requests.hpp"

namespace quillary::shell {

namespace {

void serve(WebKitURISchemeRequest* request, gpointer data) {
  const std::string uri = webkit_uri_scheme_request_get_uri(request);
  const char* raw_path = webkit_uri_scheme_request_get_path(request);
  std::string path = raw_path ? raw_path : "";
  if (path.starts_with('/')) path.erase(0, 1);
  if (path.empty()) path = "index.html";
  if (uri.starts_with("quillary://app/") && is_native_path(path)) return (*static_cast<NativeRoute*>(data))(request, path);

  auto asset = uri.starts_with("quillary://app/") ? quillary::find_web_asset(path) : std::nullopt;
  if (!asset) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found: %s", path.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // The stream reads the asset's bytes in place: the null free function means nothing is copied or
  // released, so they must outlive the response.
  GInputStream* stream = g_memory_input_stream_new_from_data(asset->bytes.data(), static_cast<gssize>(asset->bytes.size()), nullptr);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(asset->bytes.size()));
  const std::string mime(asset->mime_type);
  webkit_uri_scheme_response_set_content_type(response, mime.c_str());
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Security-Policy", quillary::page_security_policy().c_str());
  soup_message_headers_append(headers, "Content-Type", mime.c_str());
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

}  // namespace

void register_page_scheme(WebKitWebContext* context, NativeRoute native) {
  // The destroy callback deletes the heap copy, so the route and whatever it captures must stay
  // usable as long as WebKit holds the registration.
  webkit_web_context_register_uri_scheme(context, "quillary", serve, new NativeRoute(std::move(native)),
                                         +[](gpointer data) { delete static_cast<NativeRoute*>(data); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "quillary");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "quillary");
}

}  // namespace quillary::shell
