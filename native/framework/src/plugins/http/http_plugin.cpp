// The HTTP plugin's commands. The address is checked once, when the request is made; the
// transfer runs on a worker thread and can be canceled at any point.
#include "fw/plugins/http_plugin.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <atomic>
#include <limits>
#include <map>
#include <mutex>

#include "fw/base64.h"
#include "http_transfer.h"

namespace fw {
namespace {

using nlohmann::json;

// One request from fetch until its body is read, it fails or it is canceled. The map and a running
// send share it through a shared_ptr, so erasing the id never pulls it from under the worker.
// State::mutex guards phase and response; canceled is atomic because the transfer polls it without
// that lock.
struct Entry {
  enum class Phase { Made, Sending, Received };
  explicit Entry(http::Request made) : request(std::move(made)) {}
  http::Request request;
  std::atomic<bool> canceled{false};
  Phase phase = Phase::Made;
  http::Response response;
};

// Checks the range before narrowing: 4294967296 would otherwise become 0 and could name a
// different request. Such an id is reported as an argument mismatch.
Result<std::uint32_t> rid_argument(const Call& call) {
  const Args args(call);
  const auto rid = FW_TRY(args.get<ResourceId>("rid")).value;
  if (rid > std::numeric_limits<std::uint32_t>::max()) {
    return fail(args.mismatch("rid", rid, ArgType<ResourceId>::expected));
  }
  return static_cast<std::uint32_t>(rid);
}

// Pairs in an array rather than an object, so that order and repeated names such as Set-Cookie
// survive.
json headers_json(const http::HeaderList& headers) {
  json list = json::array();
  for (const auto& [name, value] : headers) list.push_back(json::array({name, value}));
  return list;
}

}  // namespace

struct HttpPlugin::State {
  std::mutex mutex;
  std::map<std::uint32_t, std::shared_ptr<Entry>> requests;
  std::uint32_t next_rid = 1;

  // Hands out a shared owner, so the caller may go on using the entry after the lock is gone.
  // Fields guarded by the mutex need it taken again.
  std::shared_ptr<Entry> find(std::uint32_t rid) {
    std::lock_guard lock(mutex);
    auto found = requests.find(rid);
    return found == requests.end() ? nullptr : found->second;
  }
  void forget(std::uint32_t rid) {
    std::lock_guard lock(mutex);
    requests.erase(rid);
  }

  Result<json> fetch(const Call& call);
  Result<json> send(const Call& call);
  Result<json> read_body(const Call& call);
  Result<json> cancel(const Call& call);
};

HttpPlugin::HttpPlugin() : state_(std::make_unique<State>()) {
  // Once, before any worker thread makes a transfer.
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)initialised;
  auto& state = *state_;
  // Only the sending blocks for the length of a transfer, so it alone runs on a worker; the other
  // three do short work under the lock.
  commands_.add("fetch", Thread::Main, [&state](const Call& call) { return state.fetch(call); })
      .add("fetch_send", Thread::Worker, [&state](const Call& call) { return state.send(call); })
      .add("fetch_read_body", Thread::Main,
           [&state](const Call& call) { return state.read_body(call); })
      .add("fetch_cancel", Thread::Main, [&state](const Call& call) { return state.cancel(call); });
}

HttpPlugin::~HttpPlugin() {
  stop();
}

// Raises the flags without waiting for the transfers. The entries stay in the map, so a send that
// starts later still finds its flag up and drops the request.
void HttpPlugin::stop() {
  std::lock_guard lock(state_->mutex);
  for (auto& [rid, entry] : state_->requests) entry->canceled = true;
}

Result<json> HttpPlugin::State::fetch(const Call& call) {
  const Args args(call);
  const auto config = FW_TRY(args.get<json>("clientConfig"));
  if (!config.is_object() || !config.contains("url") || !config["url"].is_string()) {
    return fail(args.mismatch("clientConfig", config, "a map with a `url` text"));
  }
  const auto url = config["url"].get<std::string>();
  if (!url_allowed(call.scope(), url))
    return fail("url not allowed on the configured scope: " + url);
  auto request = FW_TRY(http::parse_request(config));
  // Where a redirect leads must be as allowed as the address itself, and a secure request
  // never goes on in the clear.
  request.check_redirect = [scope = call.scope()](const std::string& from, const std::string& to) {
    return redirect_refusal(scope, from, to);
  };
  const auto scheme = http::url_scheme(url);
  if (!scheme || (*scheme != "http" && *scheme != "https")) {
    return fail("url scheme not allowed: only http and https addresses are fetched");
  }
  // Taken only now that every check has passed: a refused request uses up no id and leaves no
  // entry behind.
  std::lock_guard lock(mutex);
  const auto rid = next_rid++;
  requests.emplace(rid, std::make_shared<Entry>(std::move(request)));
  return rid;
}

Result<json> HttpPlugin::State::send(const Call& call) {
  const auto rid = FW_TRY(rid_argument(call));
  auto entry = find(rid);
  if (!entry) return fail(fmt::format("unknown request id {}", rid));
  // Catches a request stopped before it was sent, which is then forgotten without a transfer.
  if (entry->canceled) {
    forget(rid);
    return fail(http::kCanceled);
  }
  {
    // Test and change happen under one lock, so of two sends with the same id just one gets past
    // Made. The lock ends before the transfer, which would otherwise block every other command.
    std::lock_guard lock(mutex);
    if (entry->phase != Entry::Phase::Made) {
      return fail(fmt::format("request {} was sent already", rid));
    }
    entry->phase = Entry::Phase::Sending;
  }
  auto response = http::perform(entry->request, entry->canceled);
  if (!response) {
    forget(rid);
    return fail(std::move(response.error()));
  }
  // Built before the response is moved into the entry below. The body is left out; the page
  // fetches it with the id given here.
  json head = {{"status", response->status},
               {"statusText", response->status_text},
               {"url", response->url},
               {"headers", headers_json(response->headers)},
               {"rid", rid}};
  std::lock_guard lock(mutex);
  entry->response = std::move(*response);
  entry->phase = Entry::Phase::Received;
  return head;
}

Result<json> HttpPlugin::State::read_body(const Call& call) {
  const auto rid = FW_TRY(rid_argument(call));
  auto entry = find(rid);
  if (!entry) return fail(fmt::format("unknown request id {}", rid));
  std::string body;
  {
    std::lock_guard lock(mutex);
    if (entry->phase != Entry::Phase::Received) {
      return fail(fmt::format("request {} has no response yet", rid));
    }
    // The body is moved out and the id erased, so it can be read once; a second read gets the
    // unknown id error. Encoding waits until the lock is released.
    body = std::move(entry->response.body);
    requests.erase(rid);
  }
  return json{{"base64", base64_encode(body)}};
}

Result<json> HttpPlugin::State::cancel(const Call& call) {
  const auto rid = FW_TRY(rid_argument(call));
  // An id that is no longer known is not an error: canceling twice, or after the body was read,
  // simply returns null.
  if (auto entry = find(rid)) {
    entry->canceled = true;
    std::lock_guard lock(mutex);
    // A transfer under way forgets its request itself when it stops.
    if (entry->phase != Entry::Phase::Sending) requests.erase(rid);
  }
  return nullptr;
}

}  // namespace fw
