#include "shell/native_requests.hpp"

#include <algorithm>
#include <memory>
#include <utility>

#include <boost/asio/post.hpp>

#include "main/app.hpp"

namespace quillary::shell {

namespace {

constexpr std::string_view kCommand = ".command/";
constexpr std::string_view kHandout = ".handout/";
constexpr std::size_t kChunk = 1 << 20;

// Answers with `bytes` as they are: the response reads them where they lie.
void finish(WebKitURISchemeRequest* request, std::string bytes, int status, const char* mime) {
  auto* owned = new std::string(std::move(bytes));
  GBytes* data = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                            +[](gpointer held) { delete static_cast<std::string*>(held); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(data);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(data)));
  g_bytes_unref(data);
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
  webkit_uri_scheme_response_set_content_type(response, mime);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", mime);
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

void answer(WebKitURISchemeRequest* request, const Reply& reply) {
  finish(request, reply_text(reply), reply ? 200 : 400, "application/json");
}

// Reads a request's body up to one byte past the limit, so an oversized body is neither kept
// whole nor taken for a smaller one; the command's own size check refuses it with its own text.
// WebKit's body stream answers only synchronous reads (its asynchronous ones never finish); the
// body is already in memory, so this is a copy, not a wait, yet one of about 5 ms a megabyte.
std::expected<std::string, std::string> read_body(GInputStream* stream, std::size_t expected) {
  std::string body(std::min(expected ? expected + 1 : kChunk, kMaxBodyBytes + 1), '\0');
  std::size_t got = 0;
  for (;;) {
    if (got == body.size()) {
      if (body.size() > kMaxBodyBytes) break;
      body.resize(std::min(std::max(body.size() * 2, kChunk), kMaxBodyBytes + 1));
    }
    GError* error = nullptr;
    const gssize n = g_input_stream_read(stream, body.data() + got, body.size() - got, nullptr, &error);
    if (n < 0) {
      std::string message = error && error->message ? error->message : "read failed";
      if (error) g_error_free(error);
      return std::unexpected(std::move(message));
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  body.resize(got);
  return body;
}

// A command whose body is being read: it runs, or answers the failure, on the main thread.
struct BodyCall {
  App& app;
  WebKitURISchemeRequest* request;
  std::string window, name, args;

  void run(std::string body) {
    app.invoke_with_body(std::move(window), std::move(name), args, std::move(body),
                         [request = std::exchange(request, nullptr)](Reply reply) {
                           answer(request, reply);
                           g_object_unref(request);
                         });
  }
  void fail(std::string error) {
    answer(request, std::unexpected(std::move(error)));
    g_object_unref(std::exchange(request, nullptr));
  }
};

void serve_command(WebKitURISchemeRequest* request, std::string_view name, App& app, std::string window) {
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (!method || std::string_view(method) != "POST") return answer(request, std::unexpected("invalid command message"));
  std::string args;
  std::size_t expected = 0;
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    if (const char* encoded = soup_message_headers_get_one(headers, "X-Quillary-Args")) {
      char* decoded = g_uri_unescape_string(encoded, nullptr);
      if (!decoded) return answer(request, std::unexpected("invalid command message"));
      args = decoded;
      g_free(decoded);
    }
    if (soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH)
      expected = static_cast<std::size_t>(soup_message_headers_get_content_length(headers));
  }
  // Holds its own reference to the request until the command answers.
  auto call = std::make_shared<BodyCall>(app, WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)), std::move(window),
                                         std::string(name), std::move(args));
  // The copy of a drawing's body would hold the window's frames: it is made on a blocking worker,
  // the only user of the stream meanwhile, which goes back to the main thread to be released.
  // One body after another, so that the commands still start in the order their requests came.
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  boost::asio::post(app.runtime.request_bodies, [&app, stream, expected, call] {
    auto read = stream ? read_body(stream, expected) : std::string();
    app.host.post_to_main([stream, call, read = std::move(read)]() mutable {
      if (stream) g_object_unref(stream);
      if (read) call->run(std::move(*read));
      else call->fail(std::move(read.error()));
    });
  });
}

void serve_handout(WebKitURISchemeRequest* request, std::string_view token, App& app, const std::string& window) {
  auto bytes = window.empty() ? std::nullopt : app.handouts.take(window, token);
  if (!bytes) return finish(request, "not found", 404, "text/plain");
  finish(request, std::move(*bytes), 200, "application/json");
}

}  // namespace

bool is_native_path(std::string_view path) { return path.starts_with(kCommand) || path.starts_with(kHandout); }

void serve_native(WebKitURISchemeRequest* request, std::string_view path, App& app, std::string window) {
  if (path.starts_with(kHandout)) return serve_handout(request, path.substr(kHandout.size()), app, window);
  // A page that is not the application's own is refused as the command channel refuses it.
  if (window.empty()) return answer(request, std::unexpected("此窗口只支持观看"));
  serve_command(request, path.substr(kCommand.size()), app, std::move(window));
}

}  // namespace quillary::shell
