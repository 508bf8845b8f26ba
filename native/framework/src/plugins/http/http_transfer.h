#pragma once
// One HTTP request as the plugin performs it with libcurl: the page's request read from its
// JSON form, and the blocking transfer that a worker thread runs.
#include <atomic>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fw/result.h"

namespace fw::http {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

inline constexpr const char* kCanceled = "request canceled";

struct Request {
  std::string method = "GET";
  std::string url;
  HeaderList headers;
  std::optional<std::string> body;
  std::optional<long> connect_timeout_ms;
  long max_redirections = 20;
};

struct Response {
  long status = 0;
  std::string status_text;
  std::string url;  // after redirects
  HeaderList headers;
  std::string body;
};

// Reads {method, url, headers, data, connectTimeout, maxRedirections}. Checks the form of
// every field (a header that could split the request is refused), not whether the address is
// allowed.
Result<Request> parse_request(const nlohmann::json& config);

// The scheme of an address ("http", "https", ...) when libcurl can read the address at all.
std::optional<std::string> url_scheme(const std::string& url);

// Performs the request and keeps the whole body. Fails with kCanceled once `canceled` is set.
Result<Response> perform(const Request& request, const std::atomic<bool>& canceled);

}  // namespace fw::http
