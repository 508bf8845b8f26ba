/*
 * Turns members of a call's JSON object into typed values, or into the error text for the page.
 * The public readers look a key up with member(), then check its JSON type before converting, so a
 * wrong type becomes a failed result and not an exception from get().
 */
#include "command_args.h"

#include <fmt/format.h>

namespace vantorel {
namespace {

// Names the value's type and, for scalars, shows the value. Strings go through dump(), which adds
// the quotes and escapes, so they need no backticks.
std::string describe(const nlohmann::json& value) {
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
      return fmt::format("string {}", value.dump());
    case nlohmann::json::value_t::array:
      return "sequence";
    case nlohmann::json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

// The number 5 where text is due gives "invalid type: integer `5`, expected a string".
std::string mismatch(const nlohmann::json& value, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", describe(value), expected);
}

}  // namespace

// Arguments that are not an object count as having no members, so a required key is then reported
// as missing. The pointer leads into args_ and is good only while that JSON lives.
const nlohmann::json* CommandArgs::member(std::string_view key) const {
  if (!args_.is_object()) return nullptr;
  auto it = args_.find(key);
  return it == args_.end() ? nullptr : &*it;
}

std::string CommandArgs::error(std::string_view key, std::string_view cause) const {
  return fmt::format("invalid args `{}` for command `{}`: {}", key, command_, cause);
}

std::string CommandArgs::missing(std::string_view key) const {
  return error(key, fmt::format("command {} missing required key {}", command_, key));
}

fw::Result<std::string> CommandArgs::text(std::string_view key) const {
  const auto* value = member(key);
  if (!value) return fw::fail(missing(key));
  if (!value->is_string()) return fw::fail(error(key, mismatch(*value, "a string")));
  return value->get<std::string>();
}

// One item that is not a string fails the whole list, and the error names the key but not the
// position. An empty array is accepted and gives an empty list.
fw::Result<std::vector<std::string>> CommandArgs::texts(std::string_view key) const {
  const auto* value = member(key);
  if (!value) return fw::fail(missing(key));
  if (!value->is_array()) return fw::fail(error(key, mismatch(*value, "a sequence")));
  std::vector<std::string> items;
  items.reserve(value->size());
  for (const auto& item : *value) {
    if (!item.is_string()) return fw::fail(error(key, mismatch(item, "a string")));
    items.push_back(item.get<std::string>());
  }
  return items;
}

fw::Result<std::optional<std::string>> CommandArgs::optional_text(std::string_view key) const {
  const auto* value = member(key);
  // Null counts as absent only here; text() reports it as an invalid type.
  if (!value || value->is_null()) return std::optional<std::string>();
  if (!value->is_string()) return fw::fail(error(key, mismatch(*value, "a string")));
  return std::optional<std::string>(value->get<std::string>());
}

}  // namespace vantorel
