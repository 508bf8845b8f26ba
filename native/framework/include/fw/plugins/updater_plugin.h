#pragma once
// The updater: asks the release manifest whether a newer version is out, downloads its package,
// verifies the package's minisign signature before anything else happens to it, and stages it
// for the next launch, which applies it (fw/update_launch.h). The version that counts is the
// one the signature names (fw/plugins/update_package.h), never the manifest's alone.
//
// Without an endpoint the updater is off: `enabled` answers false, and a check fails with
// kNoUpdateEndpoints.
//
// Settings: {"endpoints": [address, ...], "pubkey": text}. Texts may hold "{setting:<dotted
// path>}" tokens, replaced by that installation setting. Without "pubkey" the installation
// setting "updater.pubkey" is the key: the Base64 of a minisign public-key file text, decoded
// only when a package is verified.
//
// Page commands:
// - `enabled` -> whether an update endpoint is set
// - `check` {timeout?: ms} -> null, or {rid, currentVersion, version, date, body, rawJson}
// - `download` {rid, onEvent?: event name} -> null; broadcasts {event: "Started", data:
//   {contentLength}}, {event: "Progress", data: {chunkLength}} and {event: "Finished"} under
//   the given name
// - `install` {rid} -> null (after a download): stages the package for the next launch
// - `download_and_install` {rid, onEvent?} -> null
// One installation at a time across all windows: `install` or `download_and_install` while
// another of them runs fails with kAlreadyInstalling.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fw/plugin.h"
#include "fw/plugins/update_manifest.h"
#include "fw/result.h"

namespace fw {

class InstallationSettings;

inline constexpr const char* kNoUpdateEndpoints = "Updater does not have any endpoints set.";
inline constexpr const char* kAlreadyInstalling = "already installing";

struct UpdaterSettings {
  std::vector<std::string> endpoints;
  std::optional<std::string> pubkey;
  // Installation settings that tokens named but the installation does not set.
  std::vector<std::string> missing_settings;
};

// Resolves the settings against the installation's. An endpoint whose setting is missing is
// left out; a resolved endpoint that does not use https is an error.
Result<UpdaterSettings> read_updater_settings(const nlohmann::json& settings,
                                              const InstallationSettings& installation);

// https only; test builds also take plain http to a loopback host, for local fakes.
bool update_address_allowed(std::string_view url);

struct DownloadEvent {
  enum class Kind { Started, Progress, Finished } kind = Kind::Progress;
  std::optional<std::uint64_t> content_length;  // Started
  std::uint64_t chunk_length = 0;               // Progress
};
using DownloadProgress = std::function<void(const DownloadEvent&)>;

// A download whose signature verified, with the version the signature names.
struct DownloadedPackage {
  std::filesystem::path file;
  std::string version;
  bool staged = false;  // the package that is staged already, verified again
};

// Generous for a program folder with its resources; a server cannot fill the disk.
inline constexpr std::uint64_t kMaxUpdatePackageBytes = std::uint64_t{1} << 30;

// The blocking steps; safe to run on several worker threads at once.
class Updater {
 public:
  struct Options {
    UpdaterSettings settings;
    ReleaseVersion current;
    std::string target{update_target()};
    std::filesystem::path staging;  // where installed packages wait for the next launch
    std::string user_agent;
    std::uint64_t max_package_bytes = kMaxUpdatePackageBytes;
  };
  explicit Updater(Options options) : options_(std::move(options)) {}

  // Nothing also when the offered version's program did not start before.
  Result<std::optional<Release>> check(std::optional<std::chrono::milliseconds> timeout = {}) const;
  // Downloads the package into the staging folder's ".partial" folder (at most
  // `max_package_bytes`) and verifies it: its signature, and that the signed version is the
  // offered one and newer than the running one. On any failure the file is gone again. When
  // the offered version is staged already, its package is verified again instead of fetched.
  Result<DownloadedPackage> download(const Release& release,
                                     const DownloadProgress& progress) const;
  // Moves a verified download to <staging>/<version>/ and records it with its signature in
  // <staging>/pending.json, which the next launch reads (nothing to do for a staged one).
  Status install(const Release& release, const DownloadedPackage& package) const;

  const Options& options() const { return options_; }

 private:
  std::optional<DownloadedPackage> staged_already(const Release& release,
                                                  const DownloadProgress& progress) const;

  Options options_;
};

class UpdaterPlugin : public Plugin {
 public:
  UpdaterPlugin();
  ~UpdaterPlugin() override;
  UpdaterPlugin(const UpdaterPlugin&) = delete;
  UpdaterPlugin& operator=(const UpdaterPlugin&) = delete;

  std::string_view name() const override { return "updater"; }
  Status setup(App& app) override;
  // Tells an update's guard that the program it applied has started.
  void ready(App& app) override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace fw
