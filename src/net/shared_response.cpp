#include "net/shared_response.hpp"

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/span_body.hpp>
#include <boost/beast/http/write.hpp>
#include <sstream>

namespace quillary::net {

namespace http = boost::beast::http;

SharedResponse::SharedResponse(Response response) : response_(std::move(response)) {
  // Exactly what a session writes for this answer on a connection it keeps open.
  http::response<http::span_body<const char>> message(response_.head);
  message.body() = {response_.body.data(), response_.body.size()};
  message.keep_alive(true);
  message.prepare_payload();
  std::ostringstream out;
  out << message;
  wire_ = std::move(out).str();
}

}  // namespace quillary::net
