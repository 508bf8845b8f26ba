// The updater's page commands: each blocking step runs on a worker thread.
#include "fw/plugins/updater_plugin.h"

#include <fmt/format.h>

#include <map>
#include <mutex>

#include "fw/app.h"
#include "fw/installation_settings.h"

namespace fw {
namespace {

// A whole number of zero or more, whichever way the JSON value holds it.
bool is_count(const nlohmann::json& value) {
  return value.is_number_unsigned() ||
         (value.is_number_integer() && value.get<std::int64_t>() >= 0);
}

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Offers of earlier checks are kept so a page can still download one; the oldest idle ones go.
constexpr std::size_t kKeptOffers = 8;
constexpr auto kProgressInterval = std::chrono::milliseconds(100);

std::string invalid(std::string_view name, std::string_view command, std::string_view why) {
  return fmt::format("invalid args `{}` for command `{}`: {}", name, command, why);
}

// Hands download events to the pages under one event name, progress at most every 100 ms.
class ProgressEmitter {
 public:
  ProgressEmitter(EventBus* events, std::optional<std::string> name)
      : events_(events), name_(std::move(name)) {}

  void operator()(const DownloadEvent& event) {
    if (!name_) return;
    switch (event.kind) {
      case DownloadEvent::Kind::Started:
        emit({{"event", "Started"},
              {"data",
               {{"contentLength", event.content_length ? nlohmann::json(*event.content_length)
                                                       : nlohmann::json()}}}});
        last_ = Clock::now();
        break;
      case DownloadEvent::Kind::Progress:
        pending_ += event.chunk_length;
        if (Clock::now() - last_ >= kProgressInterval) flush();
        break;
      case DownloadEvent::Kind::Finished:
        flush();
        emit({{"event", "Finished"}});
        break;
    }
  }

 private:
  void flush() {
    if (pending_ == 0) return;
    emit({{"event", "Progress"}, {"data", {{"chunkLength", pending_}}}});
    pending_ = 0;
    last_ = Clock::now();
  }
  void emit(nlohmann::json payload) { events_->emit(*name_, std::move(payload)); }

  EventBus* events_;
  std::optional<std::string> name_;
  std::uint64_t pending_ = 0;
  Clock::time_point last_ = Clock::now();
};

// Worker tasks must not throw: a failure becomes the call's answer.
template <class Body>
void guarded(Call& call, Body&& body) {
  try {
    body();
  } catch (const std::exception& error) {
    call.reject(error.what());
  }
}

}  // namespace

struct UpdaterPlugin::State {
  struct Offer {
    Release release;
    std::optional<fs::path> verified;
    bool busy = false;
  };

  std::unique_ptr<Updater> updater;
  WorkerPool* workers = nullptr;
  EventBus* events = nullptr;
  std::mutex mutex;
  std::uint64_t next_rid = 1;
  std::map<std::uint64_t, Offer> offers;

  std::uint64_t keep(Release release) {
    std::lock_guard lock(mutex);
    for (auto it = offers.begin(); offers.size() >= kKeptOffers && it != offers.end();) {
      it = it->second.busy ? std::next(it) : offers.erase(it);
    }
    const auto rid = next_rid++;
    offers.emplace(rid, Offer{std::move(release), std::nullopt, false});
    return rid;
  }
};

UpdaterPlugin::UpdaterPlugin() : state_(std::make_shared<State>()) {}
UpdaterPlugin::~UpdaterPlugin() = default;

Status UpdaterPlugin::setup(App& app) {
  const auto& context = app.context();
  const auto& all = context.plugin_settings;
  const auto own = all.is_object() && all.contains("updater") ? all["updater"] : nlohmann::json();
  static const InstallationSettings kNoSettings;
  auto settings = read_updater_settings(own, context.settings ? *context.settings : kNoSettings);
  if (!settings) return fail(settings.error());
  auto current = parse_release_version(context.package.version.text);
  if (!current) return fail(current.error());
  Updater::Options options;
  options.settings = std::move(*settings);
  options.current = std::move(*current);
  options.staging = app.folders().app_data / "updates";
  options.user_agent = fmt::format("{}/{}", context.package.name, context.package.version.text);
  state_->updater = std::make_unique<Updater>(std::move(options));
  state_->workers = &app.workers();
  state_->events = &app.events();
  return {};
}

bool UpdaterPlugin::handle(App& app, std::string_view command, Call& call) {
  (void)app;
  const auto& args = call.args();
  auto state = state_;

  if (command == "check") {
    std::optional<std::chrono::milliseconds> timeout;
    if (const auto value = args.find("timeout"); value != args.end() && !value->is_null()) {
      if (!is_count(*value)) {
        call.reject(invalid("timeout", command, "not a number of milliseconds"));
        return true;
      }
      timeout = std::chrono::milliseconds(value->get<std::uint64_t>());
    }
    state->workers->post([state, timeout, call = std::move(call)]() mutable {
      guarded(call, [&] {
        auto found = state->updater->check(timeout);
        if (!found) return call.reject(found.error());
        if (!*found) return call.resolve(nullptr);
        const auto& release = **found;
        nlohmann::json offer{
            {"currentVersion", state->updater->options().current.text},
            {"version", release.version},
            {"date", release.pub_date ? nlohmann::json(*release.pub_date) : nlohmann::json()},
            {"body", release.notes ? nlohmann::json(*release.notes) : nlohmann::json()},
            {"rawJson", release.raw}};
        offer["rid"] = state->keep(release);
        call.resolve(std::move(offer));
      });
    });
    return true;
  }

  const bool download = command == "download" || command == "download_and_install";
  const bool install = command == "install" || command == "download_and_install";
  if (!download && !install) return false;

  const auto rid_value = args.find("rid");
  if (rid_value == args.end() || !is_count(*rid_value)) {
    call.reject(invalid("rid", command, "missing or not a resource id"));
    return true;
  }
  const auto rid = rid_value->get<std::uint64_t>();
  std::optional<std::string> event_name;
  if (const auto value = args.find("onEvent"); value != args.end() && !value->is_null()) {
    if (!value->is_string()) {
      call.reject(invalid("onEvent", command, "not an event name"));
      return true;
    }
    event_name = value->get<std::string>();
  }

  Release release;
  std::optional<fs::path> verified;
  {
    std::lock_guard lock(state->mutex);
    auto offer = state->offers.find(rid);
    if (offer == state->offers.end()) {
      call.reject(fmt::format("no update offer with resource id {}", rid));
      return true;
    }
    if (offer->second.busy) {
      call.reject("this update is being downloaded or installed already");
      return true;
    }
    if (!download && !offer->second.verified) {
      call.reject("the update has not been downloaded");
      return true;
    }
    offer->second.busy = true;
    release = offer->second.release;
    verified = offer->second.verified;
  }

  state->workers->post([state, rid, download, install, release = std::move(release),
                        verified = std::move(verified), event_name = std::move(event_name),
                        call = std::move(call)]() mutable {
    Status outcome;
    try {
      if (download) {
        ProgressEmitter progress(state->events, event_name);
        auto file = state->updater->download(release, std::ref(progress));
        if (file) {
          // A repeated download replaces the file of the earlier one.
          std::error_code ignored;
          if (verified) fs::remove(*verified, ignored);
          verified = std::move(*file);
        } else {
          outcome = fail(file.error());
        }
      }
      if (outcome && install) {
        outcome = state->updater->install(release, *verified);
        // The staged package is no longer where the download left it.
        if (outcome) verified.reset();
      }
    } catch (const std::exception& error) {
      outcome = fail(error.what());
    }
    {
      std::lock_guard lock(state->mutex);
      if (auto offer = state->offers.find(rid); offer != state->offers.end()) {
        offer->second.busy = false;
        offer->second.verified = verified;
      }
    }
    if (outcome) {
      call.resolve(nullptr);
    } else {
      call.reject(outcome.error());
    }
  });
  return true;
}

}  // namespace fw
