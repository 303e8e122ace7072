/*
 * Checks how a relay address is taken apart or refused. An accepted address yields a base for
 * requests, the bare origin and the matching WebSocket origin; anything else yields an empty
 * result.
 */
#include <gtest/gtest.h>

#include "present/relay_service.hpp"

namespace quillary {
namespace {

TEST(RelayService, TakesHttpBasesAndNamesTheirOrigins) {
  struct Case {
    std::string_view url, base, origin, socket_origin;
  };
  // The base loses its trailing slash but keeps its path, while both origins stop after the port.
  // https turns into wss and http into ws.
  for (const Case& c : {
           Case{"https://relay.example.org", "https://relay.example.org", "https://relay.example.org", "wss://relay.example.org"},
           Case{"https://relay.example.org/", "https://relay.example.org", "https://relay.example.org", "wss://relay.example.org"},
           Case{"https://relay.example.org:8443/rooms/v2/", "https://relay.example.org:8443/rooms/v2",
                "https://relay.example.org:8443", "wss://relay.example.org:8443"},
           Case{"http://127.0.0.1:41234", "http://127.0.0.1:41234", "http://127.0.0.1:41234", "ws://127.0.0.1:41234"},
           Case{"http://[::1]:8080", "http://[::1]:8080", "http://[::1]:8080", "ws://[::1]:8080"},
       }) {
    auto service = parse_relay_url(c.url);
    ASSERT_TRUE(service) << c.url;
    EXPECT_EQ(service->base, c.base);
    EXPECT_EQ(service->origin, c.origin);
    EXPECT_EQ(service->socket_origin, c.socket_origin);
  }
}

TEST(RelayService, RefusesWhatCouldChangeThePolicyOrTheTarget) {
  // Spaces, semicolons and quotes carry meaning in a Content-Security-Policy, and 99999 is above
  // the highest port, 65535. "127.example.org" only looks like loopback: it is a name that can
  // resolve anywhere, so matching on the leading "127." would not do. fe80::1 is link-local, not
  // this machine's ::1.
  for (std::string_view url : {
           "", "relay.example.org", "ftp://relay.example.org", "wss://relay.example.org",
           "https://relay.example.org; script-src *", "https://relay.example.org https://evil.example",
           "https://user:pw@relay.example.org", "https://relay.example.org/?room=1", "https://relay.example.org/#x",
           "https://relay.example.org:99999", "https://-relay.example.org", "https://relay.example.org/a'b",
           // Plain HTTP would carry the owner token in the clear: only a relay on this machine may use it.
           "http://relay.example.org", "http://203.0.113.20:8787", "http://[fe80::1]:8787", "http://127.example.org",
       }) {
    EXPECT_FALSE(parse_relay_url(url)) << url;
  }
}

}  // namespace
}  // namespace quillary
