/*
 * Turns the argument list into Options, starting from the defaults and stopping at the first
 * error, which is returned as text for the user. The loop and its two helpers share the index, so
 * an option that takes a value also consumes the argument after it. Limits that depend on each
 * other are settled after the loop.
 */
#include "relay/options.hpp"

#include <charconv>

namespace quillary::relay {

// The defaults in this text are written by hand and have to follow those in Options and
// RelayLimits.
const char* const kUsage =
    "Usage: quillary-relay [options]\n"
    "  --listen ADDRESS:PORT   where to serve (default 127.0.0.1:8787; [::1]:8787 for IPv6)\n"
    "  --threads N             worker threads (default: one per core)\n"
"  --nats URL              share rooms with other relay processes through this NATS server\n"
    "                          (nats://host:4222, with JetStream); default: rooms in this process only\n"
    "  --trust-forwarded       take client addresses from X-Forwarded-For (behind a reverse proxy)\n"
    "  --max-rooms N           rooms at once (default 2000)\n"
    "  --max-room-size N       viewers one room may hold (default 500)\n"
    "  --max-connections N     WebSocket connections at once (default 20000)\n"
    "  --help                  this text\n";

namespace {

// Accepts digits only: from_chars takes no leading space or plus sign, and reports a number too
// large for the type. "80x" is refused because reading stops before the end of the text, and "0"
// because it is not positive.
std::expected<std::size_t, std::string> count(const std::string& name, const std::string& text) {
  std::size_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value == 0) return std::unexpected(name + " expects a positive number");
  return value;
}

}  // namespace

std::expected<Options, std::string> parse_options(const std::vector<std::string>& args) {
  Options options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Moves the loop's own index, so the next turn starts after the value. The next argument is
    // taken whatever it looks like, even if it begins with "--".
    auto value = [&]() -> std::expected<std::string, std::string> {
      if (i + 1 >= args.size()) return std::unexpected(arg + " expects a value");
      return args[++i];
    };
    // Writes the target only on success, so a refused number leaves the default in place.
    auto number = [&](std::size_t& into) -> std::expected<void, std::string> {
      auto text = value();
      if (!text) return std::unexpected(text.error());
      auto n = count(arg, *text);
      if (!n) return std::unexpected(n.error());
      into = *n;
      return {};
    };
    // Starts out as success; options without a number leave it so and pass the check below.
    std::expected<void, std::string> ok;
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--listen") {
      auto text = value();
      if (!text) return std::unexpected(text.error());
      options.listen = *text;
    } else if (arg == "--nats") {
      auto text = value();
      if (!text) return std::unexpected(text.error());
      options.nats = *text;
    } else if (arg == "--trust-forwarded") {
      options.trust_forwarded = true;
    } else if (arg == "--threads") {
      std::size_t n = 0;
      ok = number(n);
      options.threads = static_cast<unsigned>(n);
    } else if (arg == "--max-rooms") {
      ok = number(options.limits.max_rooms);
    } else if (arg == "--max-room-size") {
      ok = number(options.limits.max_room_size);
    } else if (arg == "--max-connections") {
      ok = number(options.limits.max_connections);
    } else {
      return std::unexpected("unknown option " + arg);
    }
    if (!ok) return std::unexpected(ok.error());
  }
  // Done after the loop so that the order of options does not matter. With --max-room-size 50 the
  // default of 80 comes down to 50.
  if (options.limits.default_room_size > options.limits.max_room_size) options.limits.default_room_size = options.limits.max_room_size;
  return options;
}

}  // namespace quillary::relay
