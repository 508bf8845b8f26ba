/*
 * Runs one blocking GET through libcurl and streams the body of a successful answer to the
 * caller's receiver as it arrives. http_get() sets up the handle and shares a Transfer with
 * on_body(), which libcurl calls on the same thread during curl_easy_perform(). The Transfer
 * remembers whether the receiver was told of the start and whether it ended the transfer. After
 * the call these flags and libcurl's code are sorted into an error or the final status, and an
 * error status such as 404 is still a result, not an error.
 */
#include "update_transfer.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <memory>

#include "fw/curl_handles.h"

namespace fw::update_detail {
namespace {

#ifdef FW_AUTOMATION
constexpr const char* kProtocols = "http,https";
#else
constexpr const char* kProtocols = "https";
#endif

struct Transfer {
  CURL* handle = nullptr;
  const Receiver* receiver = nullptr;
  bool started = false;
  bool refused = false;  // the receiver ended the transfer

  bool success_status() const {
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    return status >= 200 && status < 300;
  }

  // Runs its work once, although on_body() calls it for each chunk and http_get() once more at the
  // end. libcurl reports an unknown length as -1, which becomes nullopt; a length of 0 is passed
  // on as 0.
  void start() {
    if (started) return;
    started = true;
    if (!receiver->started) return;
    curl_off_t length = -1;
    curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    receiver->started(length >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(length))
                                  : std::nullopt);
  }
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const auto length = size * count;
  // Error pages are read and dropped; the status tells the caller what happened.
  if (!transfer->success_status()) return length;
  try {
    transfer->start();
    if (transfer->receiver->chunk && !transfer->receiver->chunk(std::string_view(data, length))) {
      transfer->refused = true;
      // Taking fewer bytes than were offered makes libcurl abort with a write error. `refused`
      // lets http_get() tell this from other failures.
      return 0;
    }
  } catch (...) {
    // Nothing may unwind through libcurl.
    transfer->refused = true;
    return 0;
  }
  return length;
}

}  // namespace

Result<long> http_get(const Request& request, const Receiver& receiver) {
  CurlEasyPtr handle(curl_easy_init());
  if (!handle) return fail("the HTTP client cannot start");
  CurlListPtr headers(
      curl_slist_append(nullptr, fmt::format("Accept: {}", request.accept).c_str()));

  Transfer transfer{handle.get(), &receiver};
  CURL* h = handle.get();
  curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, kProtocols);
  // Redirects are held to the same protocols, so an https address cannot lead to a plain http one
  // in a build that allows https alone.
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, kProtocols);
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
  // Keeps libcurl from using signals for its timeouts, which does not go together with calls on
  // worker threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, 30'000L);
  // A server that stops sending must not hold a worker thread for ever.
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 60L);
  if (request.timeout) {
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout->count()));
  }
  if (!request.user_agent.empty()) {
    curl_easy_setopt(h, CURLOPT_USERAGENT, request.user_agent.c_str());
  }
  if (request.max_bytes) {
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(*request.max_bytes));
  }
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);

  const CURLcode code = curl_easy_perform(h);
  // Comes before the tests of `code`, because a refusal also shows up there as a general write
  // error.
  if (transfer.refused) return fail("the transfer was stopped");
  if (code == CURLE_FILESIZE_EXCEEDED) return fail(kTooLarge);
  if (code != CURLE_OK) return fail(curl_easy_strerror(code));
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  // An empty body never reaches on_body(), so the receiver learns of the start here. After a body
  // with data this call does nothing.
  if (status >= 200 && status < 300) transfer.start();
  return status;
}

}  // namespace fw::update_detail
