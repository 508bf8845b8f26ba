/*
 * Turns a JSON request description into a Request and carries it out as one blocking libcurl
 * transfer. parse_request validates method, headers and body up front, so perform can hand them to
 * libcurl as they are. While the transfer runs, on_header, on_body and on_progress share one
 * Collector on perform's stack: they fill the Response, and stop the transfer through their return
 * value when a redirect is refused, the body outgrows its cap or the cancel flag is up. perform
 * then looks at the flag and the Collector to tell these stops from network failures.
 */
#include "http_transfer.h"

#include <curl/curl.h>
#include <fmt/format.h>
#include <glib.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "fw/base64.h"
#include "fw/curl_handles.h"

namespace fw::http {
namespace {

using nlohmann::json;

// A transfer that moves less than this many bytes per second for kStallSeconds is given up:
// without it a server that accepts and never answers would hold a worker thread for good.
constexpr long kStallBytesPerSecond = 1;
constexpr long kStallSeconds = 60;

// Used for methods and header names. Spaces, colons and line breaks fail, since any of them would
// change how the request line or header is split; an empty text fails too.
bool is_token(std::string_view text) {
  static constexpr std::string_view kExtra = "!#$%&'*+-.^_`|~";
  return !text.empty() && std::ranges::all_of(text, [](char c) {
    return g_ascii_isalnum(c) || kExtra.find(c) != std::string_view::npos;
  });
}

bool is_header_value(std::string_view text) {
  // The length 3 is needed: without it the view would end at the NUL and not search for it. A line
  // break would begin another header, and a NUL would cut the line short when it is passed on as a
  // C string.
  return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// "get" becomes "GET", while "purge" stays as written because methods are case-sensitive. The
// comparisons in parse_request and perform rely on this upper-case form.
std::string upper_if_standard(std::string method) {
  std::string upper = method;
  std::ranges::transform(upper, upper.begin(), [](char c) { return g_ascii_toupper(c); });
  for (const char* standard : {"DELETE", "GET", "HEAD", "OPTIONS", "POST", "PUT", "PATCH"}) {
    if (upper == standard) return upper;
  }
  return method;
}

// Accepts null, an object or a list of pairs; only the list can repeat a name in the same
// spelling. The first bad entry fails the whole set, so no request goes out with some of its
// headers missing.
Result<HeaderList> parse_headers(const json& given) {
  HeaderList headers;
  auto add = [&](const json& name, const json& value) -> Status {
    if (!name.is_string() || !value.is_string() || !is_token(name.get<std::string>()) ||
        !is_header_value(value.get<std::string>())) {
      return fail("invalid args `headers`: a header name or value is not allowed");
    }
    headers.emplace_back(name.get<std::string>(), value.get<std::string>());
    return {};
  };
  if (given.is_null()) return headers;
  if (given.is_object()) {
    for (const auto& [name, value] : given.items()) {
      if (auto added = add(name, value); !added) return fail(added.error());
    }
    return headers;
  }
  if (given.is_array()) {
    for (const auto& pair : given) {
      if (!pair.is_array() || pair.size() != 2) {
        return fail("invalid args `headers`: expected [name, value] pairs");
      }
      if (auto added = add(pair[0], pair[1]); !added) return fail(added.error());
    }
    return headers;
  }
  return fail("invalid args `headers`: expected [name, value] pairs");
}

// Null means no body, while an empty text is a body of zero bytes. perform treats the two
// differently for methods other than POST.
Result<std::optional<std::string>> parse_body(const json& given) {
  if (given.is_null()) return std::optional<std::string>();
  if (given.is_string()) return std::optional<std::string>(given.get<std::string>());
  if (given.is_object() && given.contains("base64") && given["base64"].is_string()) {
    // A body with bytes silently dropped would go out as if it were the page's.
    auto bytes = base64_decode(given["base64"].get_ref<const std::string&>());
    if (!bytes) return fail("invalid args `data`: not valid base64");
    return std::optional<std::string>(std::move(*bytes));
  }
  return fail("invalid args `data`: expected a text or {base64}");
}

// What the callbacks share during one transfer. The pointers own nothing; they refer to perform's
// locals and arguments, which outlive the transfer.
struct Collector {
  CURL* easy = nullptr;
  const Request* request = nullptr;
  Response* response = nullptr;
  const std::atomic<bool>* canceled = nullptr;
  // Status of the header block being read, which may belong to a redirect and not to the final
  // response.
  long block_status = 0;
  std::optional<std::string> location;  // of the current header block
  bool over_size = false;
  // The reason for a refusal, kept because libcurl itself reports the stop as a mere write error.
  std::optional<std::string> refused;
};

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto& collector = *static_cast<Collector*>(user);
  auto& body = collector.response->body;
  // The body never exceeds the cap, so the subtraction cannot wrap. With a cap of 10 and 8 bytes
  // held, a chunk of 2 fits and a chunk of 3 stops the transfer before anything is appended.
  if (size * count > collector.request->max_body_bytes - body.size()) {
    collector.over_size = true;
    return 0;  // libcurl stops with a write error
  }
  body.append(data, size * count);
  return size * count;
}

// The `part` of an address read by libcurl's parser; each address after the first is read
// relative to the one before, as libcurl resolves a redirect's Location when it follows.
std::optional<std::string> url_part(std::initializer_list<const char*> urls, CURLUPart part) {
  CurlUrlPtr parsed(curl_url());
  if (!parsed) return std::nullopt;
  for (const char* url : urls) {
    // Setting an address on a handle that already has one resolves it against the first: "/x/y"
    // followed by "z" gives "/x/z". The first must be absolute, as no default scheme is asked for.
    if (curl_url_set(parsed.get(), CURLUPART_URL, url, 0) != CURLUE_OK) return std::nullopt;
  }
  char* value = nullptr;
  if (curl_url_get(parsed.get(), part, &value, 0) != CURLUE_OK) return std::nullopt;
  // libcurl allocated the text; CurlTextPtr frees it once the copy is made.
  return std::string(CurlTextPtr(value).get());
}

// At the end of a redirect's header block, before libcurl connects to where it leads.
bool redirect_refused(Collector& collector) {
  const auto status = collector.block_status;
  // Nothing to check unless libcurl is about to follow. With a redirect limit of 0 the 3xx
  // response itself is handed back to the caller.
  if (status < 300 || status > 399 || !collector.location ||
      collector.request->max_redirections <= 0 || !collector.request->check_redirect) {
    return false;
  }
  char* from = nullptr;
  // The effective address is that of the current hop, so in a chain each step is judged from where
  // it starts and not from the first address.
  if (curl_easy_getinfo(collector.easy, CURLINFO_EFFECTIVE_URL, &from) != CURLE_OK || !from) {
    return false;
  }
  const auto target = url_part({from, collector.location->c_str()}, CURLUPART_URL);
  // Other schemes, and what libcurl cannot read, are never followed (REDIR_PROTOCOLS).
  if (!target || (!target->starts_with("http://") && !target->starts_with("https://"))) {
    return false;
  }
  collector.refused = collector.request->check_redirect(from, *target);
  return collector.refused.has_value();
}

// libcurl delivers one header line per call, line end included. Any return value other than the
// line's size aborts the transfer.
size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto& collector = *static_cast<Collector*>(user);
  auto& response = *collector.response;
  std::string_view line(data, size * count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  // The blank line closes the block. Only here are both the status and the Location known, and the
  // next connection has not been made yet.
  if (line.empty()) return redirect_refused(collector) ? 0 : size * count;
  if (line.starts_with("HTTP/")) {
    // A new response begins (after a redirect or an interim 1xx): only the last one counts.
    response.headers.clear();
    response.status_text.clear();
    // "HTTP/1.1 404 Not Found" has its spaces at 8 and 12, giving the code "404" and the text "Not
    // Found". "HTTP/2 200" has no second space, so its text stays empty.
    const auto code_start = line.find(' ');
    const auto text_start =
        code_start == std::string_view::npos ? code_start : line.find(' ', code_start + 1);
    if (text_start != std::string_view::npos) response.status_text = line.substr(text_start + 1);
    // Otherwise the Location of an earlier hop could be taken for one sent by this response.
    collector.location.reset();
    collector.block_status = code_start == std::string_view::npos
                                 ? 0
                                 : std::atol(std::string(line.substr(code_start + 1, 3)).c_str());
  } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
    auto value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
      value.remove_prefix(1);
    const auto name = std::string(line.substr(0, colon));
    // Header names compare without regard to case, but the list below keeps the spelling the
    // server used.
    if (g_ascii_strcasecmp(name.c_str(), "location") == 0) collector.location = std::string(value);
    response.headers.emplace_back(name, std::string(value));
  }
  return size * count;
}

// libcurl calls this regularly even when no bytes move, so a cancel also ends a transfer that is
// still connecting or waiting. A nonzero result makes it return CURLE_ABORTED_BY_CALLBACK.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Collector*>(user)->canceled->load() ? 1 : 0;
}

}  // namespace

// Optional fields that are absent or null keep the defaults of Request. The body cap is not read
// from the config at all.
Result<Request> parse_request(const json& config) {
  if (!config.is_object()) return fail("invalid args `clientConfig`: expected an object");
  Request request;
  auto url = config.find("url");
  if (url == config.end() || !url->is_string()) return fail("invalid args `url`: expected a text");
  request.url = url->get<std::string>();
  if (auto method = config.find("method"); method != config.end() && !method->is_null()) {
    if (!method->is_string() || !is_token(method->get<std::string>())) {
      return fail("invalid args `method`: expected an HTTP method");
    }
    request.method = upper_if_standard(method->get<std::string>());
  }
  // A missing key yields null here, so parse_headers, and parse_body below, treat it the same as
  // an explicit null.
  auto headers = parse_headers(config.value("headers", json()));
  if (!headers) return fail(headers.error());
  request.headers = std::move(*headers);
  auto body = parse_body(config.value("data", json()));
  if (!body) return fail(body.error());
  request.body = std::move(*body);
  // Comes after the method was normalised, so "get" with a body is refused as well. perform relies
  // on it: its GET and HEAD branches ignore the body.
  if (request.body && (request.method == "GET" || request.method == "HEAD")) {
    return fail("invalid args `data`: a GET or HEAD request has no body");
  }
  if (auto timeout = config.find("connectTimeout");
      timeout != config.end() && !timeout->is_null()) {
    if (!timeout->is_number() || timeout->get<double>() < 0) {
      return fail("invalid args `connectTimeout`: expected milliseconds");
    }
    request.connect_timeout_ms = static_cast<long>(timeout->get<double>());
  }
  if (auto redirects = config.find("maxRedirections");
      redirects != config.end() && !redirects->is_null()) {
    // Fractional numbers are refused, even 2.0, because JSON stores them as floating point.
    if (!redirects->is_number_integer() || redirects->get<long>() < 0) {
      return fail("invalid args `maxRedirections`: expected a count");
    }
    request.max_redirections = redirects->get<long>();
  }
  return request;
}

// Empty when libcurl cannot parse the address, for example when it has no scheme.
std::optional<std::string> url_scheme(const std::string& url) {
  return url_part({url.c_str()}, CURLUPART_SCHEME);
}

Result<Response> perform(const Request& request, const std::atomic<bool>& canceled) {
  if (canceled) return fail(kCanceled);
  CurlEasyPtr easy(curl_easy_init());
  if (!easy) return fail("error sending request: cannot create a transfer");
  CURL* e = easy.get();
  Response response;
  Collector collector;
  collector.easy = e;
  collector.request = &request;
  collector.response = &response;
  collector.canceled = &canceled;
  char error[CURL_ERROR_SIZE] = {};

  CurlListPtr headers;
  auto add_header = [&](const std::string& line) {
    // Appending returns the head of the list, so ownership is given up for the call and taken back
    // with its result.
    headers.reset(curl_slist_append(headers.release(), line.c_str()));
  };
  bool has_content_type = false;
  // A POST without data still sends a body of zero length; other methods send one only if it was
  // given.
  const bool sends_body = request.body.has_value() || request.method == "POST";
  for (const auto& [name, value] : request.headers) {
    has_content_type = has_content_type || g_ascii_strcasecmp(name.c_str(), "content-type") == 0;
    // "Name;" is how libcurl is told to send a header with an empty value.
    add_header(value.empty() ? name + ";" : name + ": " + value);
  }
  // libcurl would otherwise label every body a form and wait for "100 Continue" on big ones.
  if (sends_body && !has_content_type) add_header("Content-Type:");
  add_header("Expect:");

  curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // Transfers run on worker threads, and signals, which libcurl may otherwise use for timeouts,
  // affect the whole process.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  // libcurl writes here until the transfer ends. The buffer starts zeroed, so an untouched one is
  // recognised below and the generic text for the code is used.
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, request.max_redirections > 0 ? 1L : 0L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, request.max_redirections);
  if (request.connect_timeout_ms) {
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, *request.connect_timeout_ms);
  }
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, kStallBytesPerSecond);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
  // A declared length over the cap is refused before the body comes.
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.max_body_bytes));

  if (request.method == "GET") {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  } else if (request.method == "HEAD") {
    // Setting HEAD merely as a custom method would leave libcurl waiting for a body that never
    // comes.
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  } else if (sends_body) {
    const std::string& body = request.body ? *request.body : std::string();
    // The size must be set before the copy: it tells libcurl how many bytes to take, so that NUL
    // bytes inside the body do not end it.
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, body.data());
    if (request.method != "POST") {
      // The body options turn the request into a POST; this replaces just the method word, as for
      // PUT or PATCH.
      curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
  } else {
    curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  // libcurl keeps the pointer and does not copy the list, so headers must live until the transfer
  // is done.
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &collector);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &collector);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, &collector);
  // Progress calls are off by default; without this on_progress would never run and a cancel would
  // go unnoticed.
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);

  const CURLcode done = curl_easy_perform(e);
  // The flag counts even if the transfer finished in the meantime: a canceled request never yields
  // a response.
  if (done == CURLE_ABORTED_BY_CALLBACK || canceled) return fail(kCanceled);
  if (collector.refused) return fail(*collector.refused);
  // Checked ahead of the general error, as on_body's stop would otherwise read as a failed write.
  // The second condition is a size libcurl refused itself.
  if (collector.over_size || done == CURLE_FILESIZE_EXCEEDED) {
    const auto cap = request.max_body_bytes;
    return fail(
        "error sending request: the response body is larger than " +
        (cap % (1 << 20) == 0 ? fmt::format("{} MiB", cap >> 20) : fmt::format("{} bytes", cap)));
  }
  // Concerns the transfer only. A 404 or 500 is still CURLE_OK and comes back as a normal response
  // with its status.
  if (done != CURLE_OK) {
    return fail(std::string("error sending request: ") +
                (error[0] != '\0' ? error : curl_easy_strerror(done)));
  }
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &response.status);
  char* effective = nullptr;
  // After redirects this is the address that finally answered, which can differ from request.url.
  if (curl_easy_getinfo(e, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective) {
    response.url = effective;
  }
  return response;
}

}  // namespace fw::http
