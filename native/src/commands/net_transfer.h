#pragma once
// One blocking HTTP(S) transfer over libcurl for the native commands that reach the network.
// Only http and https are spoken, on the first request and on every redirect, and every
// transfer is bounded in time and size so a dead or hostile server cannot hold a worker.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel::net {

struct Limits {
  std::chrono::milliseconds connect{10'000};
  std::chrono::milliseconds total{30'000};
  // A transfer that moves less than one byte per second for this long is given up.
  std::chrono::seconds stall{20};
  std::size_t max_body = 16u << 20;
  long max_redirects = 5;
};

struct Request {
  std::string url;
  // Sent as a POST body when present; a GET otherwise.
  std::optional<std::string> post_body;
  // Whole header lines, "Name: value".
  std::vector<std::string> headers;
};

enum class Stage {
  kNoAnswer,    // no final response arrived: bad address, refused scheme, connection, TLS, time
  kBodyFailed,  // the final response's headers arrived, its body could not be read to the end
  kDone,
};

struct Outcome {
  Stage stage = Stage::kNoAnswer;
  long status = 0;
  std::string body;
  std::string error;  // libcurl's description when the stage is not kDone
};

Outcome transfer(const Request& request, const Limits& limits);

// An http or https address (the scheme in any case): the only kind handed on to the tools,
// which would read a "file:" or other address from the local disk or elsewhere.
bool is_web_address(std::string_view url);

// A server's own failure (5xx), the one answer worth a second try.
inline bool server_error(long status) {
  return status >= 500 && status <= 599;
}

}  // namespace vantorel::net
