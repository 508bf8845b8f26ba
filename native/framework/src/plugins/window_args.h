#pragma once
// Reading the named arguments of a page call: a wrong type is the page's mistake and comes back
// as a text naming the argument and the command, never as an exception.
#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "fw/result.h"

namespace fw::args {

template <class T>
constexpr const char* kind_name() {
  if constexpr (std::is_same_v<T, std::string>) {
    return "a string";
  } else if constexpr (std::is_same_v<T, bool>) {
    return "a boolean";
  } else if constexpr (std::is_integral_v<T>) {
    return "an integer";
  } else if constexpr (std::is_floating_point_v<T>) {
    return "a number";
  } else {
    return "an object";
  }
}

template <class T>
bool holds(const nlohmann::json& value) {
  if constexpr (std::is_same_v<T, std::string>) {
    return value.is_string();
  } else if constexpr (std::is_same_v<T, bool>) {
    return value.is_boolean();
  } else if constexpr (std::is_integral_v<T>) {
    // JavaScript has one number type: 12.0 may arrive as a float and is still a whole number.
    if (!value.is_number()) return false;
    const auto number = value.get<double>();
    return std::trunc(number) == number &&
           number >= static_cast<double>(std::numeric_limits<T>::min()) &&
           number <= static_cast<double>(std::numeric_limits<T>::max());
  } else if constexpr (std::is_floating_point_v<T>) {
    return value.is_number();
  } else {
    return value.is_object();
  }
}

// The argument `key`, absent or null giving nullopt.
template <class T>
Result<std::optional<T>> optional(const nlohmann::json& args, std::string_view key,
                                  std::string_view command) {
  if (!args.is_object()) return std::optional<T>();
  const auto found = args.find(key);
  if (found == args.end() || found->is_null()) return std::optional<T>();
  if (!holds<T>(*found)) {
    return fail(
        fmt::format("invalid args `{}` for command `{}`: not {}", key, command, kind_name<T>()));
  }
  return std::optional<T>(found->template get<T>());
}

template <class T>
Result<T> required(const nlohmann::json& args, std::string_view key, std::string_view command) {
  auto value = optional<T>(args, key, command);
  if (!value) return fail(value.error());
  if (!*value) {
    return fail(fmt::format("invalid args `{}` for command `{}`: missing or not {}", key, command,
                            kind_name<T>()));
  }
  return std::move(**value);
}

template <class T>
Result<T> or_default(const nlohmann::json& args, std::string_view key, std::string_view command,
                     T fallback) {
  auto value = optional<T>(args, key, command);
  if (!value) return fail(value.error());
  return value->has_value() ? std::move(**value) : std::move(fallback);
}

}  // namespace fw::args
