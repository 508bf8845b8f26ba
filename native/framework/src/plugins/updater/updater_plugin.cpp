// The updater's page commands: each blocking step runs on a worker thread.
#include "fw/plugins/updater_plugin.h"

#include <fmt/format.h>

#include <map>
#include <mutex>

#include "fw/app.h"
#include "fw/guard.h"
#include "fw/installation_settings.h"
#include "fw/log.h"
#include "fw/plugins/update_staging.h"
#include "fw/update_launch.h"

namespace fw {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr const char* kTarget = "fw::updater";

// Offers of earlier checks are kept so a page can still download one; the oldest idle ones go.
constexpr std::size_t kKeptOffers = 8;
constexpr auto kProgressInterval = std::chrono::milliseconds(100);

// Hands download events to the pages under one event name, progress at most every 100 ms.
class ProgressEmitter {
 public:
  ProgressEmitter(EventBus* events, std::optional<std::string> name)
      : events_(events), name_(std::move(name)) {}

  // Adds up chunk sizes between emits, so three chunks of 16384 bytes within 100 ms reach the page
  // as one of 49152. Without an event name nothing is sent.
  void operator()(const DownloadEvent& event) {
    if (!name_) return;
    switch (event.kind) {
      case DownloadEvent::Kind::Started:
        // contentLength is sent as null when the server announced no length.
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
        // Sends what the interval still held back, so the chunk lengths add up to the full size
        // before "Finished" arrives.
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

}  // namespace

// What the commands share across worker threads. The mutex guards the offers, the next id and
// `installing`; it is not held during network or disk work. `updater` and `events` are set once in
// setup().
struct UpdaterPlugin::State {
  struct Offer {
    Release release;
    // Set once a download has passed verification, and emptied again when the package is
    // installed.
    std::optional<DownloadedPackage> verified;
    // True while a command works on this offer. It keeps a second command off the offer and keep()
    // from dropping it.
    bool busy = false;
  };

  std::unique_ptr<Updater> updater;
  EventBus* events = nullptr;
  std::mutex mutex;
  std::uint64_t next_rid = 1;
  std::map<std::uint64_t, Offer> offers;
  // Every window checks on its own and so holds offers of its own: one installation at a time
  // is kept here, across them all.
  bool installing = false;

  std::uint64_t keep(Release release) {
    std::lock_guard lock(mutex);
    // Ids grow and the map is sorted by them, so the walk meets the oldest offers first. With
    // eight idle offers the first is dropped and the new one makes eight again. If all are busy
    // none is dropped, and the map grows past the limit for a while.
    for (auto it = offers.begin(); offers.size() >= kKeptOffers && it != offers.end();) {
      it = it->second.busy ? std::next(it) : offers.erase(it);
    }
    // Ids are not reused, so a page holding the id of a dropped offer gets an error and not
    // someone else's release.
    const auto rid = next_rid++;
    offers.emplace(rid, Offer{std::move(release), std::nullopt, false});
    return rid;
  }

  Result<nlohmann::json> check(const Call& call);
  // download, install and download_and_install; each takes the offer for its whole run.
  Result<nlohmann::json> fetch_or_install(const Call& call, bool download, bool install);
};

UpdaterPlugin::UpdaterPlugin() : state_(std::make_unique<State>()) {
  // Every step waits on the network or the disk.
  auto& state = *state_;
  // The handlers keep a reference to the state, which stays at one address because the plugin owns
  // it through a pointer. They use `updater`, which is null until setup() has succeeded, so no
  // command may run before that.
  commands_
      .add("enabled", Thread::Main,
           [&state](const Call&) -> Result<nlohmann::json> {
             return !state.updater->options().settings.endpoints.empty();
           })
      .add("check", Thread::Worker, [&state](const Call& call) { return state.check(call); })
      .add("download", Thread::Worker,
           [&state](const Call& call) { return state.fetch_or_install(call, true, false); })
      .add("install", Thread::Worker,
           [&state](const Call& call) { return state.fetch_or_install(call, false, true); })
      .add("download_and_install", Thread::Worker,
           [&state](const Call& call) { return state.fetch_or_install(call, true, true); });
}

// Defined here because destroying the pointer needs the complete State type.
UpdaterPlugin::~UpdaterPlugin() = default;

// Reads the settings and builds the updater. Settings that cannot be read, or a running version
// that does not parse, are errors, since every package is compared with that version. Missing
// endpoints are not: the updater is still created, "enabled" answers false and a check fails with
// its own message.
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
  // Only the updater writes there: no page command may, nor move it or a folder above it.
  app.grants().protect(options.staging);
  options.user_agent = fmt::format("{}/{}", context.package.name, context.package.version.text);
  if (options.settings.endpoints.empty()) {
    // An installation without an update server simply has no updates.
    std::string missing;
    for (const auto& name : options.settings.missing_settings) missing += " " + name;
    log::debug(kTarget, fmt::format("the updater is off: no update endpoint is set (unset:{})",
                                    missing.empty() ? " none" : missing));
  }
  const UpdateStaging staging(options.staging);
  // Tells of each failed update once, at the first start after it; later starts find it noted.
  if (std::string version; staging.take_unnoted_failure(version)) {
    log::error(kTarget, fmt::format("the update to {} did not start; version {} runs again",
                                    version, options.current.text));
  }
  // Comes last because it moves the options away, and the messages above still read them.
  state_->updater = std::make_unique<Updater>(std::move(options));
  state_->events = &app.events();
  return {};
}

void UpdaterPlugin::ready(App& app) {
  (void)app;
  // The updater is missing if setup() failed, and then there is no staging folder to work with.
  if (state_->updater) confirm_update_started(state_->updater->options().staging);
}

// Answers null when there is no update, otherwise a description with the id of the kept offer. The
// timeout is in milliseconds and applies to each endpoint.
Result<nlohmann::json> UpdaterPlugin::State::check(const Call& call) {
  const auto timeout = FW_TRY(Args(call).optional<std::uint64_t>("timeout"));
  auto found = FW_TRY(
      updater->check(timeout ? std::optional(std::chrono::milliseconds(*timeout)) : std::nullopt));
  if (!found) return nullptr;
  const auto& release = *found;
  nlohmann::json offer{
      {"currentVersion", updater->options().current.text},
      {"version", release.version},
      {"date", release.pub_date ? nlohmann::json(*release.pub_date) : nlohmann::json()},
      {"body", release.notes ? nlohmann::json(*release.notes) : nlohmann::json()},
      {"rawJson", release.raw}};
  // A page passes just this id back. The address and signature used later come from the kept
  // release, not from anything the page sends.
  offer["rid"] = keep(release);
  return offer;
}

// Works in three steps: claim the offer under the mutex, run the download or installation without
// it, then give the offer back under the mutex. Other commands can thus go on during a long
// download, and those for the same offer are turned away at once instead of waiting.
Result<nlohmann::json> UpdaterPlugin::State::fetch_or_install(const Call& call, bool download,
                                                              bool install) {
  const Args args(call);
  const auto rid = FW_TRY(args.get<ResourceId>("rid")).value;
  const auto event_name = FW_TRY(args.optional<std::string>("onEvent"));

  Release release;
  std::optional<DownloadedPackage> verified;
  {
    std::lock_guard lock(mutex);
    auto offer = offers.find(rid);
    if (offer == offers.end()) return fail(fmt::format("no update offer with resource id {}", rid));
    if (offer->second.busy) return fail("this update is being downloaded or installed already");
    // Ensures that `verified` holds a package when only an installation is asked for; with a
    // download, the download fills it.
    if (!download && !offer->second.verified) return fail("the update has not been downloaded");
    if (install && installing) return fail(std::string(kAlreadyInstalling));
    // Both flags are set after the last test that can return, so a rejected call leaves nothing
    // marked.
    offer->second.busy = true;
    if (install) installing = true;
    // Copies are taken so that the work below does not touch the map while other threads may
    // change it.
    release = offer->second.release;
    verified = offer->second.verified;
  }

  // FW_TRY inside the lambda returns from the lambda alone, so a failed step still reaches the
  // block below that clears the flags.
  Status outcome = guarded("Update", [&]() -> Status {
    if (download) {
      ProgressEmitter progress(events, event_name);
      // Passed by reference because the emitter carries a running count and a time; copies would
      // each count on their own.
      auto file = FW_TRY(updater->download(release, std::ref(progress)));
      // A repeated download replaces the file of the earlier one.
      std::error_code ignored;
      // A staged file belongs to the staging folder and stays. This line is reached only after the
      // new download succeeded, so a failed one keeps the earlier package usable.
      if (verified && !verified->staged) fs::remove(verified->file, ignored);
      verified = std::move(file);
    }
    if (install) {
      FW_TRY(updater->install(release, *verified));
      // The staged package is no longer where the download left it.
      verified.reset();
    }
    return {};
  });
  {
    std::lock_guard lock(mutex);
    if (install) installing = false;
    // Looked up again, since no iterator is kept while the mutex is free. keep() passes over busy
    // offers, so the entry outlasts the work.
    if (auto offer = offers.find(rid); offer != offers.end()) {
      offer->second.busy = false;
      offer->second.verified = verified;
    }
  }
  // The error goes out only now, after the offer has been released, so the page can try again with
  // the same id.
  FW_TRY(std::move(outcome));
  return nullptr;
}

}  // namespace fw
