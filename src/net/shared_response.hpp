#pragma once
// One answer for many connections, such as a change broadcast to every waiting viewer: put on
// the wire once, then written as it stands to each connection that stays open after it. A
// connection that closes after it gets its own copy of the head, which says so.
#include <string>
#include <string_view>

#include "net/response.hpp"

namespace quillary::net {

class SharedResponse {
 public:
  explicit SharedResponse(Response response);

  const Response& response() const { return response_; }
  // Head and body as sent on a connection kept open.
  std::string_view wire() const { return wire_; }

 private:
  Response response_;
  std::string wire_;
};

}  // namespace quillary::net
