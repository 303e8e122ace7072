#pragma once
// The command channel: the one table of named commands a page may invoke, and their dispatch.
// The table (names, arguments, window rules, where they run) is fixed in command_table.cpp;
// each subsystem registers the bodies of its own commands with `Commands::define`.
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace quillary {

class App;
using json = nlohmann::json;

// Value or error text: every failure that crosses the channel is one string.
using Result = std::expected<json, std::string>;

enum class ArgType { String, Boolean, Integer, Settings, Any, ExportKind };

struct ArgSpec {
  std::string_view key;
  ArgType type;
  bool nullable = false;  // "or null": may also be left out
};

enum class WindowRule { Main, Any, MainOrSettings, AudienceOnly };
// Sync: on the main thread, answered at once. Async: on the task runtime. Serial: on the task
// runtime, each command's calls one at a time in the order they arrived (a later recovery draft
// is never overwritten by an earlier one; folder listings answer in the order they were asked).
enum class Runs { Sync, Async, Serial };

struct CommandSpec {
  std::string_view name;
  std::vector<ArgSpec> args;
  WindowRule window;
  Runs runs;
  // A string argument the page sends as the body of a scheme request rather than inside the
  // message: drawings are megabytes, and a script string would be escaped and copied on the way.
  std::string_view body_arg = {};
};

// The largest body a page may send; one byte more is read, so a command's own size check still
// sees a body that is too large and refuses it with its own text.
inline constexpr std::size_t kMaxBodyBytes = 26214400;

// The decoded arguments of one call; keys were checked against the spec before the body runs.
class Args {
 public:
  explicit Args(json object) : object_(std::move(object)) {}
  // The text itself, not a copy: drawings and exports are megabytes.
  const std::string& str(std::string_view key) const;
  std::optional<std::string> opt_str(std::string_view key) const;
  bool boolean(std::string_view key) const;
  std::optional<std::int64_t> opt_int(std::string_view key) const;
  const json& value(std::string_view key) const;  // null when absent
  const json& all() const { return object_; }

 private:
  json object_;
};

struct Call {
  std::string window;  // label of the calling window, supplied by the shell
  Args args;
  App& app;
};

using Body = std::function<Result(const Call&)>;
// A check that runs before the window check (the one such rule: the size of a drawing to save).
using Precheck = std::function<std::optional<std::string>(const Args&)>;

const std::vector<CommandSpec>& command_table();
const CommandSpec* find_command(std::string_view name);

// Checks the window rule; on refusal gives the command's refusal text.
std::optional<std::string> check_window(const CommandSpec& spec, std::string_view window);

// Decodes `args` in table order; the first missing or ill-typed argument is the error. The values
// move into the result: a drawing's text is not copied on its way to the command.
std::expected<Args, std::string> decode_args(const CommandSpec& spec, json args);

// Writes a result as JSON text; a string that is not valid UTF-8 becomes the specified error.
std::expected<std::string, std::string> result_to_text(const json& value);

class Commands {
 public:
  struct Entry {
    Body body;
    Precheck precheck;
  };
  void define(std::string_view name, Body body, Precheck precheck = {});
  const Entry* find(std::string_view name) const;

 private:
  std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace quillary
