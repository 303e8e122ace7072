/*
 * Checks a page's call against its table row and looks up the code that answers it. check_window
 * compares the caller's label with the row's rule, and decode_args turns raw JSON into an Args
 * holding only declared, correctly typed values, which the accessors then read without checking
 * types again. Commands maps names to bodies, and result_to_text turns what a body returned into
 * JSON text. Failures in these steps come back as strings for the page.
 */
#include "main/commands.hpp"

#include <algorithm>
#include <array>
#include <fmt/format.h>

#include "export/export_kinds.hpp"

namespace quillary {

namespace {

std::string export_kind_names() {
  std::string names;
  for (const auto& kind : export_kinds()) names += (names.empty() ? "" : ", ") + std::string(kind.kind);
  return names;
}

// Integer goes by how the number was written: 5 passes, 5.0 is a float and fails. ExportKind must
// also be a name known to find_export_kind.
bool has_type(const json& v, ArgType type) {
  switch (type) {
    case ArgType::String: return v.is_string();
    case ArgType::Boolean: return v.is_boolean();
    case ArgType::Integer: return v.is_number_integer();
    case ArgType::Settings: return v.is_object();
    case ArgType::Any: return true;
    case ArgType::ExportKind:
      return v.is_string() && find_export_kind(v.get_ref<const std::string&>()) != nullptr;
  }
  return false;
}

std::string type_name(ArgType type) {
  switch (type) {
    case ArgType::String: return "a string";
    case ArgType::Boolean: return "a boolean";
    case ArgType::Integer: return "an integer";
    case ArgType::Settings: return "a settings object";
    case ArgType::Any: return "a JSON value";
    case ArgType::ExportKind: return "one of " + export_kind_names();
  }
  return "a value";
}

}  // namespace

// Only for arguments that must be present: at() throws when a nullable one was left out. The
// reference lives as long as this Args.
const std::string& Args::str(std::string_view key) const {
  return object_.at(std::string(key)).get_ref<const std::string&>();
}

// A missing key and a null both read as nullopt.
std::optional<std::string> Args::opt_str(std::string_view key) const {
  auto it = object_.find(std::string(key));
  if (it == object_.end() || it->is_null()) return std::nullopt;
  return it->get<std::string>();
}

bool Args::boolean(std::string_view key) const { return object_.at(std::string(key)).get<bool>(); }

std::optional<std::int64_t> Args::opt_int(std::string_view key) const {
  auto it = object_.find(std::string(key));
  if (it == object_.end() || it->is_null()) return std::nullopt;
  return it->get<std::int64_t>();
}

// The shared static null gives the returned reference something to point at when the key is
// absent.
const json& Args::value(std::string_view key) const {
  static const json null_value;
  auto it = object_.find(std::string(key));
  return it == object_.end() ? null_value : *it;
}

const CommandSpec* find_command(std::string_view name) {
  const auto& table = command_table();
  auto it = std::ranges::find(table, name, &CommandSpec::name);
  return it == table.end() ? nullptr : &*it;
}

// Returns nullopt when the window may call the command, otherwise the text to show. Labels must
// match exactly.
std::optional<std::string> check_window(const CommandSpec& spec, std::string_view window) {
  switch (spec.window) {
    case WindowRule::Any: return std::nullopt;
    case WindowRule::Main:
      if (window == "main") return std::nullopt;
      return "此窗口只支持观看";
    case WindowRule::MainOrSettings:
      if (window == "main" || window == "settings") return std::nullopt;
      return "此窗口无权读取 MCP 状态";
    case WindowRule::AudienceOnly:
      if (window == "audience") return std::nullopt;
      return "仅观众窗口可请求同步";
  }
  // Reached only by a value outside the enumerators, which is refused rather than let through.
  return "此窗口只支持观看";
}

// Null args count as an empty object, so a command without arguments accepts either. For
// create_subfolder, {"dirPath": "/a"} fails with "invalid args `name` for command
// `create_subfolder`: missing required key". Keys the row does not declare are dropped, since only
// declared ones are copied over.
std::expected<Args, std::string> decode_args(const CommandSpec& spec, json args) {
  if (!args.is_null() && !args.is_object())
    return std::unexpected(fmt::format("invalid args for command {}: expected an object", spec.name));
  json decoded = json::object();
  for (const auto& arg : spec.args) {
    const std::string key(arg.key);
    auto it = args.is_object() ? args.find(key) : args.end();
    const bool absent = !args.is_object() || it == args.end();
    // Null is a real value for an Any argument: publish_audience_update accepts "update": null but
    // refuses a call without the key.
    if (absent || (it->is_null() && arg.type != ArgType::Any)) {
      // The key stays out of the result, so the opt_ accessors give nullopt for it.
      if (arg.nullable) continue;
      return std::unexpected(fmt::format("invalid args `{}` for command `{}`: {}", key, spec.name,
                                         absent ? "missing required key" : fmt::format("expected {}", type_name(arg.type))));
    }
    if (!has_type(*it, arg.type))
      return std::unexpected(fmt::format("invalid args `{}` for command `{}`: expected {}", key, spec.name,
                                         type_name(arg.type)));
    decoded[key] = std::move(*it);
  }
  return Args(std::move(decoded));
}

// dump() throws type_error on a string that is not valid UTF-8; catching it here turns that into
// an ordinary error reply.
std::expected<std::string, std::string> result_to_text(const json& value) {
  try {
    return value.dump();
  } catch (const json::type_error&) {
    return std::unexpected("path contains invalid UTF-8 characters");
  }
}

void Commands::define(std::string_view name, Body body, Precheck precheck) {
  // Defining a name again replaces its earlier body and precheck.
  entries_[std::string(name)] = {std::move(body), std::move(precheck)};
}

// Map nodes do not move, so the pointer survives later calls to define for other names.
const Commands::Entry* Commands::find(std::string_view name) const {
  auto it = entries_.find(name);
  return it == entries_.end() ? nullptr : &it->second;
}

}  // namespace quillary
