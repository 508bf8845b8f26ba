#pragma once
// One HTTP request as the plugin performs it with libcurl: the page's request read from its
// JSON form, and the blocking transfer that a worker thread runs.
#include <atomic>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fw/result.h"

namespace fw::http {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

inline constexpr const char* kCanceled = "request canceled";
// A response body is kept in memory whole until the page reads it: larger ones are refused.
inline constexpr std::size_t kMaxBodyBytes = std::size_t{256} << 20;

// Decides the address a redirect leads to, before anything is sent there: nothing lets the hop
// through, a text refuses the whole request with that text.
using RedirectCheck =
    std::function<std::optional<std::string>(const std::string& from, const std::string& to)>;

struct Request {
  std::string method = "GET";
  std::string url;
  HeaderList headers;
  std::optional<std::string> body;
  std::optional<long> connect_timeout_ms;
  long max_redirections = 20;
  std::size_t max_body_bytes = kMaxBodyBytes;
  RedirectCheck check_redirect;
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

// Performs the request and keeps the whole body (at most `max_body_bytes`). Every redirect is
// put to `check_redirect` before it is followed. Fails with kCanceled once `canceled` is set.
Result<Response> perform(const Request& request, const std::atomic<bool>& canceled);

}  // namespace fw::http
