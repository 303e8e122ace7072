/*
 * Keeps sent messages in memory so a test can assert on them right after the call that caused
 * them. Texts are parsed as they arrive and can be picked out by type; binaries stay raw bytes.
 * Raising the reported backlog plays a slow connection.
 */
#pragma once
// What the relay's tests stand in for sockets with: a peer that keeps what it was sent, and the
// chunks a host streams.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "relay/peer.hpp"

namespace quillary::relay {

struct FakePeer : Peer {
  std::vector<nlohmann::json> texts;
  std::vector<std::string> binaries;
  std::optional<CloseCode> closed;
  std::size_t waiting = 0;

  void send_text(std::shared_ptr<const std::string> message) override { texts.push_back(nlohmann::json::parse(*message)); }
  void send_binary(std::shared_ptr<const std::string> message) override { binaries.push_back(*message); }
  void close(CloseCode code, std::string) override {
    // The first code wins, so a later close cannot hide the reason.
    if (!closed) closed = code;
  }
  std::size_t buffered() const override { return waiting; }

  std::vector<nlohmann::json> of(std::string_view type) const {
    std::vector<nlohmann::json> out;
    for (const auto& m : texts)
      if (m.value("type", "") == type) out.push_back(m);
    return out;
  }
};

inline const std::string kKey(87, 'A');
inline const std::string kProof(43, 'p');

// An eight-byte big-endian header precedes the payload: chunk(3, 0, 1) gives 00 00 00 03, 00 00,
// 00 01 and sixteen x's, 24 bytes in all.
inline std::string chunk(std::uint32_t sequence, std::uint16_t index, std::uint16_t count, std::size_t payload = 16) {
  std::string out(8 + payload, 'x');
  out[0] = static_cast<char>(sequence >> 24), out[1] = static_cast<char>(sequence >> 16);
  out[2] = static_cast<char>(sequence >> 8), out[3] = static_cast<char>(sequence);
  out[4] = static_cast<char>(index >> 8), out[5] = static_cast<char>(index);
  out[6] = static_cast<char>(count >> 8), out[7] = static_cast<char>(count);
  return out;
}

}  // namespace quillary::relay
