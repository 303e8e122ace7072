#pragma once
// What the relay answers over HTTP: room creation, the two WebSocket endpoints, the viewer page
// under "/live/" and a health check. Everything else is 404.
#include "net/exchange.hpp"
#include "relay/relay.hpp"

namespace quillary::relay {

struct RouteOptions {
  // Behind a reverse proxy every request comes from the proxy: take the client's address from the
  // last X-Forwarded-For entry instead.
  bool trust_forwarded = false;
};

net::Handler relay_routes(Relay& relay, RouteOptions options = {});

}  // namespace quillary::relay
