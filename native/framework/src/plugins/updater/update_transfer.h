#pragma once
// HTTP GET for the updater: https only (loopback http in test builds), redirects followed,
// stalled transfers ended.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "fw/result.h"

namespace fw::update_detail {

// The error of a transfer whose announced length is over its request's `max_bytes`.
inline constexpr const char* kTooLarge = "the answer is larger than allowed";

struct Request {
  std::string url;
  std::string accept;
  std::string user_agent;
  std::optional<std::chrono::milliseconds> timeout;  // the whole transfer; none: no limit
  // An answer that announces more is refused before its body is read; the receiver still
  // counts what arrives, for answers that announce nothing.
  std::optional<std::uint64_t> max_bytes;
};

struct Receiver {
  // Once, before the first chunk of the body, with its announced length when known.
  std::function<void(std::optional<std::uint64_t> length)> started;
  // Each chunk of the body; false ends the transfer as failed.
  std::function<bool(std::string_view chunk)> chunk;
};

// The final HTTP status; a transport failure (no answer at all) is an error with its cause.
// Bodies of error statuses are not handed to the receiver.
Result<long> http_get(const Request& request, const Receiver& receiver);

}  // namespace fw::update_detail
