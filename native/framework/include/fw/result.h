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

}  // namespace fw
