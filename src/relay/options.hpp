#pragma once
// The command line of quillary-relay.
#include <expected>
#include <string>
#include <vector>

#include "relay/limits.hpp"

namespace quillary::relay {

struct Options {
  std::string listen = "127.0.0.1:8787";
  unsigned threads = 0;  // 0: one per core
  bool trust_forwarded = false;
  std::string nats;  // empty: rooms live in this process only
  RelayLimits limits;
  bool help = false;
};

std::expected<Options, std::string> parse_options(const std::vector<std::string>& args);
extern const char* const kUsage;

}  // namespace quillary::relay
