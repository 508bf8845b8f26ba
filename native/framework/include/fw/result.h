#pragma once
// Errors cross the framework boundary as values: a failed step carries the plain text that
// reaches the page or the log unchanged.
#include <expected>
#include <string>
#include <utility>

namespace fw {

template <class T>
using Result = std::expected<T, std::string>;
using Status = std::expected<void, std::string>;

inline std::unexpected<std::string> fail(std::string message) {
  return std::unexpected<std::string>(std::move(message));
}

namespace detail {
template <class T>
T take_value(std::expected<T, std::string>&& result) {
  return std::move(*result);
}
inline void take_value(std::expected<void, std::string>&&) {}
}  // namespace detail

}  // namespace fw

// The value of a Result, or a return of its failure from the enclosing function (which returns
// a Result or a Status):  auto text = FW_TRY(args.get<std::string>("path"));
// `__extension__` keeps the statement expression quiet under -Wpedantic; each use has a name of
// its own, so uses inside one another shadow nothing.
#define FW_TRY(...) FW_TRY_NAMED(FW_TRY_CONCAT(fw_try_result_, __COUNTER__), __VA_ARGS__)
#define FW_TRY_CONCAT(a, b) FW_TRY_CONCAT_(a, b)
#define FW_TRY_CONCAT_(a, b) a##b
#define FW_TRY_NAMED(name, ...)                            \
  __extension__({                                          \
    auto name = (__VA_ARGS__);                             \
    if (!name) return ::fw::fail(std::move(name).error()); \
    ::fw::detail::take_value(std::move(name));             \
  })
