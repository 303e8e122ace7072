#pragma once
// Where the public relay service lives. The base URL is fixed when the program is built
// (QUILLARY_RELAY_URL); a build without one reads the variable QUILLARY_RELAY_URL from the
// environment instead, which is how the tests point it at their own relay.
#include <optional>
#include <string>
#include <string_view>

namespace quillary {

struct RelayService {
  std::string base;           // "https://relay.example.org/base", no trailing "/"
  std::string origin;         // "https://relay.example.org"
  std::string socket_origin;  // "wss://relay.example.org" ("ws" for an "http" base)
};

// An http(s) URL with a plain host name or IP, an optional port and path, nothing else (no user,
// query, fragment or characters that could change the security policy it is written into).
std::optional<RelayService> parse_relay_url(std::string_view url);

// The configured service, or nothing when none is configured or the setting is not a valid URL.
const std::optional<RelayService>& relay_service();

}  // namespace quillary
