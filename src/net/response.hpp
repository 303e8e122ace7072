#pragma once
#include <memory>
#include <string>
#include <string_view>

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/status.hpp>

namespace quillary::net {

// One answer: status and headers, and a body that is written without being copied. The session
// adds Content-Length and Connection.
struct Response {
  boost::beast::http::response_header<> head;
  std::string_view body;               // points into `owner` or into static data
  std::shared_ptr<const void> owner;   // keeps `body` alive until it is written

  explicit Response(boost::beast::http::status status) { head.result(status); }
  // An answer that owns a copy of its body.
  Response(boost::beast::http::status status, std::string text) : Response(status) {
    auto stored = std::make_shared<const std::string>(std::move(text));
    body = *stored;
    owner = std::move(stored);
  }
};

}  // namespace quillary::net
