/*
 * Performs one blocking HTTP or HTTPS request through libcurl and sorts the result into done,
 * broken body or no answer. While the transfer runs, the header and body callbacks record in a
 * shared progress object whether a final response has begun and collect its bytes under a size
 * cap. After it ends, that record and libcurl's result code together decide the stage. The HTTP
 * status does not: a 404 with a complete body still counts as done.
 */
#include "commands/net_transfer.h"

#include <curl/curl.h>

#include <cctype>
#include <memory>
#include <mutex>
#include <string_view>

#include "fw/curl_handles.h"

namespace vantorel::net {
namespace {

// What the callbacks learn while libcurl runs. A response counts as the answer only once its
// whole header block has arrived and it is neither an interim 1xx nor a redirect that libcurl
// will follow: a redirect to a refused scheme must read as "no answer", not as a broken body.
struct Progress {
  std::size_t max_body = 0;
  long block_status = 0;
  bool block_has_location = false;
  bool answered = false;
  bool over_size = false;
  std::string body;
};

// Reads at most three digits after the first space: "HTTP/2 404" builds 4, 40, 404. A line without
// a space, or with a non-digit among those characters, gives 0, which the header callback treats
// as neither interim nor redirect.
long status_of(std::string_view status_line) {
  // "HTTP/1.1 200 OK", "HTTP/2 404"
  const auto space = status_line.find(' ');
  if (space == std::string_view::npos) return 0;
  long status = 0;
  for (std::size_t i = space + 1; i < status_line.size() && i < space + 4; ++i) {
    const char c = status_line[i];
    if (c < '0' || c > '9') return 0;
    status = status * 10 + (c - '0');
  }
  return status;
}

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    // std::tolower is undefined for negative values other than EOF, so bytes above 0x7F must
    // become unsigned first.
    const auto a = static_cast<unsigned char>(text[i]);
    const auto b = static_cast<unsigned char>(prefix[i]);
    if (std::tolower(a) != std::tolower(b)) return false;
  }
  return true;
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto& progress = *static_cast<Progress*>(user);
  std::string_view line(data, size * count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    progress.block_status = status_of(line);
    // Each status line opens a new header block, so a Location seen in an earlier hop must not
    // count for this one.
    progress.block_has_location = false;
  } else if (starts_with_nocase(line, "location:")) {
    progress.block_has_location = true;
  } else if (line.empty()) {
    // The blank line closes the block. A 302 with Location leaves the answer flag unset; a 200, or
    // a 302 without Location, sets it.
    const long status = progress.block_status;
    const bool interim = status >= 100 && status < 200;
    const bool followed = status >= 300 && status < 400 && progress.block_has_location;
    if (!interim && !followed) progress.answered = true;
  }
  // libcurl aborts the transfer unless the callback reports the full size as handled.
  return size * count;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto& progress = *static_cast<Progress*>(user);
  const size_t bytes = size * count;
  progress.answered = true;
  // Checked before appending, so the body never exceeds the cap: with a cap of 10 and 8 bytes
  // held, a chunk of 2 fits and a chunk of 3 stops the transfer.
  if (progress.body.size() + bytes > progress.max_body) {
    progress.over_size = true;
    return 0;  // makes libcurl stop with a write error
  }
  progress.body.append(data, bytes);
  return bytes;
}

// Transfers may start on several threads, so the process-wide setup runs once, and other callers
// wait until it has finished.
void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

bool is_web_address(std::string_view url) {
  return starts_with_nocase(url, "http://") || starts_with_nocase(url, "https://");
}

Outcome transfer(const Request& request, const Limits& limits) {
  global_init();
  Outcome outcome;
  fw::CurlEasyPtr easy(curl_easy_init());
  if (!easy) {
    outcome.error = "cannot create a transfer";
    return outcome;
  }
  CURL* e = easy.get();
  Progress progress;
  progress.max_body = limits.max_body;
  // Starts empty because libcurl may fail without writing a message. The buffer must live until
  // the transfer ends.
  char error[CURL_ERROR_SIZE] = {};

  fw::CurlListPtr headers;
  for (const auto& line : request.headers) {
    // Append returns the list's head, so ownership is released for the call and then taken back.
    // libcurl does not copy the list, which must outlast the transfer.
    headers.reset(curl_slist_append(headers.release(), line.c_str()));
  }

  curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, limits.max_redirects > 0 ? 1L : 0L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, limits.max_redirects);
  // Keeps libcurl from using signals for timeouts, which matters when transfers run on worker
  // threads.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect.count()));
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.total.count()));
  // Gives up when the speed stays below one byte per second for the stall time, even if the total
  // limit is far off.
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.stall.count()));
  // Refuses a declared length over the cap early; the body callback enforces the same cap when no
  // length is declared.
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_body));
  if (request.post_body) {
    // An explicit size lets the body hold zero bytes. libcurl reads the caller's buffer in place,
    // so the request must stay unchanged until the transfer returns.
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(request.post_body->size()));
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, request.post_body->data());
  } else {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  }
  if (headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &progress);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &progress);

  const CURLcode code = curl_easy_perform(e);
  // Read before the result is judged, so a failed transfer also reports the last status received,
  // or 0 if there was none.
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &outcome.status);
  if (code == CURLE_OK) {
    outcome.stage = Stage::kDone;
    outcome.body = std::move(progress.body);
    return outcome;
  }
  // A declared length over the cap is refused right after the headers: the answer did come.
  const bool too_large = progress.over_size || code == CURLE_FILESIZE_EXCEEDED;
  // A connection lost before a final header block means no answer; one lost afterwards means a
  // failed body. The partial body is not passed on.
  outcome.stage = progress.answered || too_large ? Stage::kBodyFailed : Stage::kNoAnswer;
  if (too_large) {
    outcome.error = "the answer is larger than " + std::to_string(limits.max_body) + " bytes";
  } else {
    outcome.error = error[0] != '\0' ? error : curl_easy_strerror(code);
  }
  return outcome;
}

}  // namespace vantorel::net
