#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace quillary::net {

using namespace std::chrono_literals;

// What one peer may cost a server. Every socket wait has a deadline, so a peer that sends or
// reads slowly (or not at all) cannot hold a connection for long.
struct ServerLimits {
  // Open connections. A newcomer beyond it replaces the connection that has waited longest for
  // a request; when every one is busy, newcomers wait in the listen queue (one may slip in).
  std::size_t max_connections = 256;
  // From the moment a connection waits for a request until its head has fully arrived.
  std::chrono::milliseconds head_time = 5s;
  std::chrono::milliseconds body_time = 10s;
  // The longest an answer's write may make no progress (the peer reads nothing).
  std::chrono::milliseconds write_time = 15s;
  // How long connections still busy at `stop` may take to finish before they are cut.
  std::chrono::milliseconds drain_time = 1s;
  std::uint32_t head_bytes = 16 * 1024;
};

}  // namespace quillary::net
