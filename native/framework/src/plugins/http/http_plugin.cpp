// The HTTP plugin's commands. The address is checked once, when the request is made; the
// transfer runs on a worker thread and can be canceled at any point.
#include "fw/plugins/http_plugin.h"

#include <curl/curl.h>
#include <fmt/format.h>
#include <glib.h>

#include <atomic>
#include <limits>
#include <map>
#include <mutex>

#include "fw/app.h"
#include "fw/worker_pool.h"
#include "http_transfer.h"

namespace fw {
namespace {

using nlohmann::json;

struct Entry {
  enum class Phase { Made, Sending, Received };
  explicit Entry(http::Request made) : request(std::move(made)) {}
  http::Request request;
  std::atomic<bool> canceled{false};
  Phase phase = Phase::Made;
  http::Response response;
};

Result<std::uint32_t> rid_argument(const json& args) {
  auto rid = args.find("rid");
  if (rid == args.end() || !rid->is_number_integer() || rid->get<std::int64_t>() < 0 ||
      rid->get<std::int64_t>() > std::numeric_limits<std::uint32_t>::max()) {
    return fail("invalid args `rid`: expected a request id");
  }
  return static_cast<std::uint32_t>(rid->get<std::int64_t>());
}

json headers_json(const http::HeaderList& headers) {
  json list = json::array();
  for (const auto& [name, value] : headers) list.push_back(json::array({name, value}));
  return list;
}

}  // namespace

struct HttpPlugin::State {
  WorkerPool* workers = nullptr;
  std::mutex mutex;
  std::map<std::uint32_t, std::shared_ptr<Entry>> requests;
  std::uint32_t next_rid = 1;

  std::shared_ptr<Entry> find(std::uint32_t rid) {
    std::lock_guard lock(mutex);
    auto found = requests.find(rid);
    return found == requests.end() ? nullptr : found->second;
  }
  void forget(std::uint32_t rid) {
    std::lock_guard lock(mutex);
    requests.erase(rid);
  }

  void fetch(Call& call);
  void send(std::shared_ptr<State> self, Call& call);
  void read_body(Call& call);
  void cancel(Call& call);
};

HttpPlugin::HttpPlugin() : state_(std::make_shared<State>()) {
  // Once, before any worker thread makes a transfer.
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)initialised;
}

HttpPlugin::~HttpPlugin() {
  // Transfers still running end at their next progress check; their workers hold the state.
  std::lock_guard lock(state_->mutex);
  for (auto& [rid, entry] : state_->requests) entry->canceled = true;
}

Status HttpPlugin::setup(App& app) {
  attach(app.workers());
  return {};
}

bool HttpPlugin::handle(App& app, std::string_view command, Call& call) {
  (void)app;
  return handle(command, call);
}

void HttpPlugin::attach(WorkerPool& workers) {
  state_->workers = &workers;
}

bool HttpPlugin::handle(std::string_view command, Call& call) {
  if (command == "fetch") {
    state_->fetch(call);
  } else if (command == "fetch_send") {
    state_->send(state_, call);
  } else if (command == "fetch_read_body") {
    state_->read_body(call);
  } else if (command == "fetch_cancel") {
    state_->cancel(call);
  } else {
    return false;
  }
  return true;
}

void HttpPlugin::State::fetch(Call& call) {
  auto config = call.args().find("clientConfig");
  if (config == call.args().end() || !config->is_object() || !config->contains("url") ||
      !(*config)["url"].is_string()) {
    return call.reject("invalid args `clientConfig`: expected an object with a `url` text");
  }
  const auto url = (*config)["url"].get<std::string>();
  if (!url_allowed(call.scope(), url)) {
    return call.reject("url not allowed on the configured scope: " + url);
  }
  auto request = http::parse_request(*config);
  if (!request) return call.reject(request.error());
  const auto scheme = http::url_scheme(url);
  if (!scheme || (*scheme != "http" && *scheme != "https")) {
    return call.reject("url scheme not allowed: only http and https addresses are fetched");
  }
  std::uint32_t rid = 0;
  {
    std::lock_guard lock(mutex);
    rid = next_rid++;
    requests.emplace(rid, std::make_shared<Entry>(std::move(*request)));
  }
  call.resolve(rid);
}

void HttpPlugin::State::send(std::shared_ptr<State> self, Call& call) {
  auto rid = rid_argument(call.args());
  if (!rid) return call.reject(rid.error());
  auto entry = find(*rid);
  if (!entry) return call.reject(fmt::format("unknown request id {}", *rid));
  if (entry->canceled) {
    forget(*rid);
    return call.reject(http::kCanceled);
  }
  {
    std::lock_guard lock(mutex);
    if (entry->phase != Entry::Phase::Made) {
      return call.reject(fmt::format("request {} was sent already", *rid));
    }
    entry->phase = Entry::Phase::Sending;
  }
  if (workers == nullptr) {
    forget(*rid);
    return call.reject("the http plugin is not set up");
  }
  workers->post([self = std::move(self), entry, rid = *rid, call = std::move(call)]() mutable {
    auto response = http::perform(entry->request, entry->canceled);
    if (!response) {
      self->forget(rid);
      call.reject(response.error());
      return;
    }
    json head = {{"status", response->status},
                 {"statusText", response->status_text},
                 {"url", response->url},
                 {"headers", headers_json(response->headers)},
                 {"rid", rid}};
    {
      std::lock_guard lock(self->mutex);
      entry->response = std::move(*response);
      entry->phase = Entry::Phase::Received;
    }
    call.resolve(std::move(head));
  });
}

void HttpPlugin::State::read_body(Call& call) {
  auto rid = rid_argument(call.args());
  if (!rid) return call.reject(rid.error());
  auto entry = find(*rid);
  if (!entry) return call.reject(fmt::format("unknown request id {}", *rid));
  std::string body;
  {
    std::lock_guard lock(mutex);
    if (entry->phase != Entry::Phase::Received) {
      return call.reject(fmt::format("request {} has no response yet", *rid));
    }
    body = std::move(entry->response.body);
    requests.erase(*rid);
  }
  std::unique_ptr<gchar, decltype(&g_free)> encoded(
      g_base64_encode(reinterpret_cast<const guchar*>(body.data()), body.size()), g_free);
  call.resolve({{"base64", encoded.get()}});
}

void HttpPlugin::State::cancel(Call& call) {
  auto rid = rid_argument(call.args());
  if (!rid) return call.reject(rid.error());
  if (auto entry = find(*rid)) {
    entry->canceled = true;
    std::lock_guard lock(mutex);
    // A transfer under way forgets its request itself when it stops.
    if (entry->phase != Entry::Phase::Sending) requests.erase(*rid);
  }
  call.resolve(nullptr);
}

}  // namespace fw
