/*
 * Checks a relay base URL as text, without resolving or contacting anything, splits it into the
 * forms the program uses, and keeps the configured one for the life of the process.
 */
#include "present/relay_service.hpp"

#include <cstdlib>
#include <regex>

namespace quillary {

std::optional<RelayService> parse_relay_url(std::string_view url) {
  static const std::regex shape(
      R"(^(https?)://([A-Za-z0-9](?:[A-Za-z0-9.-]*[A-Za-z0-9])?|\[[0-9A-Fa-f:.]+\])(:[0-9]{1,5})?((?:/[A-Za-z0-9._~-]*)*)$)");
  std::match_results<std::string_view::const_iterator> m;
  if (!std::regex_match(url.begin(), url.end(), m, shape)) return std::nullopt;
  // The pattern admits one to five digits, so stoi cannot overflow, but 65536 to 99999 still have
  // to be refused here.
  if (m[3].matched && std::stoi(m[3].str().substr(1)) > 65535) return std::nullopt;
  const std::string scheme = m[1].str();
  // The owner token and the room's traffic cross the network only encrypted: plain HTTP is for a
  // relay on this machine.
  static const std::regex loopback(R"(^(127(\.[0-9]{1,3}){3}|\[::1\]|localhost)$)", std::regex::icase);
  if (scheme == "http" && !std::regex_match(m[2].str(), loopback)) return std::nullopt;
  const std::string authority = m[2].str() + m[3].str();
  // "/base//" becomes "/base", and a lone "/" becomes empty.
  std::string path = m[4].str();
  while (path.ends_with('/')) path.pop_back();
  const std::string origin = scheme + "://" + authority;
  return RelayService{origin + path, origin, (scheme == "https" ? "wss://" : "ws://") + authority};
}

const std::optional<RelayService>& relay_service() {
  // Evaluated once, on the first call: later changes to the environment have no effect.
  static const std::optional<RelayService> service = [] {
    std::string_view configured = QUILLARY_RELAY_URL;
    if (configured.empty()) {
      const char* variable = std::getenv("QUILLARY_RELAY_URL");
      configured = variable ? variable : "";
    }
    return parse_relay_url(configured);
  }();
  return service;
}

}  // namespace quillary
