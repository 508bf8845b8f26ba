/*
 * Looks up the JSON arguments of a command and words the errors for values that do not fit. An
 * Args pairs a command name with a JSON value that it only points to, so that value must outlive
 * it. Lookups go through member and present, and object steps into a nested map while keeping the
 * same command name. The ArgType readers convert one value each and answer false on a wrong type,
 * without building a message.
 */
#include "fw/args.h"

#include <fmt/format.h>

#include "fw/call.h"

namespace fw {
namespace {

// The static lives until the program ends, so an Args may keep its address; a temporary would
// leave args_ dangling.
const nlohmann::json& empty_object() {
  static const nlohmann::json empty = nlohmann::json::object();
  return empty;
}

}  // namespace

std::string describe_json(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::boolean:
      return fmt::format("boolean `{}`", value.get<bool>());
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
      return fmt::format("integer `{}`", value.dump());
    case nlohmann::json::value_t::number_float:
      return fmt::format("floating point `{}`", value.dump());
    case nlohmann::json::value_t::string:
      // By default dump throws on invalid UTF-8; the replace handler writes U+FFFD instead, so
      // describing a bad argument does not raise an exception of its own.
      return fmt::format("string {}",
                         value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    case nlohmann::json::value_t::array:
      return "sequence";
    case nlohmann::json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

bool ArgType<std::string>::read(const nlohmann::json& value, std::string& out) {
  if (!value.is_string()) return false;
  out = value.get<std::string>();
  return true;
}

bool ArgType<bool>::read(const nlohmann::json& value, bool& out) {
  if (!value.is_boolean()) return false;
  out = value.get<bool>();
  return true;
}

bool ArgType<double>::read(const nlohmann::json& value, double& out) {
  // Integers pass too: 3 is read as 3.0.
  if (!value.is_number()) return false;
  out = value.get<double>();
  return true;
}

bool ArgType<ResourceId>::read(const nlohmann::json& value, ResourceId& out) {
  return ArgType<std::uint64_t>::read(value, out.value);
}

bool ArgType<std::vector<std::string>>::read(const nlohmann::json& value,
                                             std::vector<std::string>& out) {
  if (!value.is_array()) return false;
  out.clear();
  out.reserve(value.size());
  for (const auto& item : value) {
    // A failure here leaves the earlier items in out, so out is meaningful only after true.
    if (!item.is_string()) return false;
    out.push_back(item.get<std::string>());
  }
  return true;
}

Args::Args(std::string_view command, const nlohmann::json& args)
    : command_(command), args_(&args) {}

Args::Args(const Call& call) : Args(call.name(), call.args()) {}

const nlohmann::json* Args::member(std::string_view key) const {
  if (!args_->is_object()) return nullptr;
  const auto found = args_->find(key);
  return found == args_->end() ? nullptr : &*found;
}

const nlohmann::json* Args::present(std::string_view key) const {
  const auto* value = member(key);
  // A JSON null counts as absent here, while member still returns it.
  return value && !value->is_null() ? value : nullptr;
}

Result<Args> Args::object(std::string_view key) const {
  const auto* value = present(key);
  // An absent or null key is no error: the caller gets an Args over an empty map.
  if (!value) return Args(command_, empty_object());
  if (!value->is_object()) return fail(mismatch(key, *value, "a map"));
  return Args(command_, *value);
}

std::string Args::invalid(std::string_view key, std::string_view cause) const {
  return fmt::format("invalid args `{}` for command `{}`: {}", key, command_, cause);
}

std::string Args::mismatch(std::string_view key, const nlohmann::json& value,
                           std::string_view expected) const {
  // For key opts of command resize holding 5 where a map is wanted, the text is: invalid args
  // `opts` for command `resize`: invalid type: integer `5`, expected a map.
  return invalid(key, fmt::format("invalid type: {}, expected {}", describe_json(value), expected));
}

std::string Args::missing(std::string_view key) const {
  return invalid(key, fmt::format("command {} missing required key {}", command_, key));
}

}  // namespace fw
