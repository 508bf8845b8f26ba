#pragma once
// Reads the named arguments of a page call. A missing or ill-typed argument gives the text the
// page receives unchanged, the same for every command of every plugin and of the program:
//   invalid args `<key>` for command `<command>`: command <command> missing required key <key>
//   invalid args `<key>` for command `<command>`: invalid type: <what came>, expected <what>
// Members the command does not read are ignored; arguments that are no object have no members.
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "fw/result.h"

namespace fw {

class Call;

// A number naming a resource a command made earlier (a store, a file handle, a menu item).
struct ResourceId {
  std::uint64_t value = 0;
};

// How a value of a JSON argument becomes a value of type T, and what the page is told it should
// have been. Specialised for every type a command reads.
template <class T, class = void>
struct ArgType;

template <>
struct ArgType<std::string> {
  static constexpr const char* expected = "a string";
  static bool read(const nlohmann::json& value, std::string& out);
};
template <>
struct ArgType<bool> {
  static constexpr const char* expected = "a boolean";
  static bool read(const nlohmann::json& value, bool& out);
};
template <>
struct ArgType<double> {
  static constexpr const char* expected = "a number";
  static bool read(const nlohmann::json& value, double& out);
};
template <>
struct ArgType<ResourceId> {
  static constexpr const char* expected = "a resource id";
  static bool read(const nlohmann::json& value, ResourceId& out);
};
template <>
struct ArgType<std::vector<std::string>> {
  static constexpr const char* expected = "a sequence";
  static bool read(const nlohmann::json& value, std::vector<std::string>& out);
};
// Any value, null included: the command looks at it itself.
template <>
struct ArgType<nlohmann::json> {
  static constexpr const char* expected = "a value";
  static bool read(const nlohmann::json& value, nlohmann::json& out) {
    out = value;
    return true;
  }
};
template <class T>
struct ArgType<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static constexpr const char* expected =
      std::is_unsigned_v<T> ? "a non-negative integer" : "an integer";
  // JavaScript has one number type: 12.0 may arrive as a float and is still a whole number.
  static bool read(const nlohmann::json& value, T& out) {
    if (value.is_number_unsigned()) {
      const auto number = value.get<std::uint64_t>();
      if (number > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return false;
      out = static_cast<T>(number);
      return true;
    }
    if (value.is_number_integer()) {
      const auto number = value.get<std::int64_t>();
      if (std::is_unsigned_v<T> && number < 0) return false;
      if constexpr (std::is_signed_v<T>) {
        if (number < static_cast<std::int64_t>(std::numeric_limits<T>::min())) return false;
      }
      if (number > 0 && static_cast<std::uint64_t>(number) >
                            static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
        return false;
      }
      out = static_cast<T>(number);
      return true;
    }
    if (!value.is_number_float()) return false;
    const auto number = value.get<double>();
    if (std::trunc(number) != number ||
        number < static_cast<double>(std::numeric_limits<T>::min()) ||
        number >= std::ldexp(1.0, std::numeric_limits<T>::digits)) {
      return false;
    }
    out = static_cast<T>(number);
    return true;
  }
};

template <class T>
inline constexpr bool kIsOptional = false;
template <class T>
inline constexpr bool kIsOptional<std::optional<T>> = true;

// One member of an argument struct read by Args::read: `key` into `member`. A member of type
// std::optional<T> is optional (absent or null: none); with `keep_default` an absent or null
// argument keeps the member's initial value; every other member is required.
template <class S, class T>
struct Field {
  std::string_view key;
  T S::*member;
  bool keep_default = false;
};
template <class S, class T>
constexpr Field<S, T> field(std::string_view key, T S::*member) {
  return {key, member, false};
}
template <class S, class T>
constexpr Field<S, T> field_or_default(std::string_view key, T S::*member) {
  return {key, member, true};
}

class Args {
 public:
  Args(std::string_view command, const nlohmann::json& args);
  Args(std::string_view command, nlohmann::json&& args) = delete;
  // The call's arguments, named after its command (the part after "|" for a plugin command).
  explicit Args(const Call& call);

  // A required argument: absent is the missing-key error, null or another type a type error.
  template <class T>
  Result<T> get(std::string_view key) const {
    const auto* value = member(key);
    if (!value) return fail(missing(key));
    return convert<T>(key, *value);
  }
  // Absent or null: none.
  template <class T>
  Result<std::optional<T>> optional(std::string_view key) const {
    const auto* value = present(key);
    if (!value) return std::optional<T>();
    auto converted = convert<T>(key, *value);
    if (!converted) return fail(std::move(converted.error()));
    return std::optional<T>(std::move(*converted));
  }
  // Absent or null: `fallback`.
  template <class T>
  Result<T> get_or(std::string_view key, T fallback) const {
    const auto* value = present(key);
    if (!value) return fallback;
    return convert<T>(key, *value);
  }
  // The object `key` read as arguments of its own (a command's options); absent or null reads
  // as an object without members. Its errors still name `key`'s command.
  Result<Args> object(std::string_view key) const;

  // Reads a whole argument struct, member by member in the order given; the first argument that
  // fails is the answer and the members after it are not looked at.
  template <class S, class... T>
  Result<S> read(Field<S, T>... fields) const {
    S out{};
    std::optional<std::string> error;
    (read_field(out, fields, error), ...);
    if (error) return fail(std::move(*error));
    return out;
  }

  // The member `key` when present and not null.
  const nlohmann::json* present(std::string_view key) const;
  // "invalid args `<key>` for command `<command>`: <cause>".
  std::string invalid(std::string_view key, std::string_view cause) const;
  // The type-error text for `value` where `expected` was wanted.
  std::string mismatch(std::string_view key, const nlohmann::json& value,
                       std::string_view expected) const;
  std::string missing(std::string_view key) const;
  const std::string& command() const { return command_; }
  const nlohmann::json& json() const { return *args_; }

 private:
  const nlohmann::json* member(std::string_view key) const;

  template <class T>
  Result<T> convert(std::string_view key, const nlohmann::json& value) const {
    T out{};
    if (!ArgType<T>::read(value, out)) return fail(type_error<T>(key, value));
    return out;
  }
  template <class T>
  std::string type_error(std::string_view key, const nlohmann::json& value) const {
    if constexpr (std::is_same_v<T, std::vector<std::string>>) {
      // A list is named as such; an element that is no text is named itself.
      if (value.is_array()) {
        for (const auto& item : value) {
          if (!item.is_string()) return mismatch(key, item, ArgType<std::string>::expected);
        }
      }
    }
    return mismatch(key, value, ArgType<T>::expected);
  }

  template <class S, class T>
  void read_field(S& out, const Field<S, T>& field, std::optional<std::string>& error) const {
    if (error) return;
    Status done;
    if constexpr (kIsOptional<T>) {
      auto value = optional<typename T::value_type>(field.key);
      if (value)
        out.*field.member = std::move(*value);
      else
        done = fail(std::move(value.error()));
    } else if (field.keep_default) {
      auto value = get_or<T>(field.key, std::move(out.*field.member));
      if (value)
        out.*field.member = std::move(*value);
      else
        done = fail(std::move(value.error()));
    } else {
      auto value = get<T>(field.key);
      if (value)
        out.*field.member = std::move(*value);
      else
        done = fail(std::move(value.error()));
    }
    if (!done) error = std::move(done.error());
  }

  std::string command_;
  const nlohmann::json* args_;
};

// "null", "boolean `true`", "integer `7`", "string \"x\"", "sequence", "map": how a type error
// names the value that came.
std::string describe_json(const nlohmann::json& value);

}  // namespace fw
