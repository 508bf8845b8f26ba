#pragma once
// The updater: asks the release manifest whether a newer version is out, downloads its package,
// verifies the package's minisign signature before anything else happens to it, and stages it
// for the next launch.
//
// Settings: {"endpoints": [address, ...], "pubkey": text}. Texts may hold "{setting:<dotted
// path>}" tokens, replaced by that installation setting. Without "pubkey" the installation
// setting "updater.pubkey" is the key: the Base64 of a minisign public-key file text, decoded
// only when a package is verified.
//
// Page commands:
// - `check` {timeout?: ms} -> null, or {rid, currentVersion, version, date, body, rawJson}
// - `download` {rid, onEvent?: event name} -> null; broadcasts {event: "Started", data:
//   {contentLength}}, {event: "Progress", data: {chunkLength}} and {event: "Finished"} under
//   the given name
// - `install` {rid} -> null (after a download)
// - `download_and_install` {rid, onEvent?} -> null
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

struct UpdaterSettings {
  std::vector<std::string> endpoints;
  std::optional<std::string> pubkey;
};

// Resolves the settings against the installation's. An endpoint whose setting is missing is
// left out (and logged); a resolved endpoint that does not use https is an error.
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

// The blocking steps; safe to run on several worker threads at once.
class Updater {
 public:
  struct Options {
    UpdaterSettings settings;
    ReleaseVersion current;
    std::string target{update_target()};
    std::filesystem::path staging;  // where installed packages wait for the next launch
    std::string user_agent;
  };
  explicit Updater(Options options) : options_(std::move(options)) {}

  Result<std::optional<Release>> check(std::optional<std::chrono::milliseconds> timeout = {}) const;
  // Downloads the package into the staging folder's ".partial" folder and verifies it; on any
  // failure the file is gone again. Answers the verified file.
  Result<std::filesystem::path> download(const Release& release,
                                         const DownloadProgress& progress) const;
  // Moves a verified download to <staging>/<version>/ and records it in
  // <staging>/pending.json, which the next launch reads.
  Status install(const Release& release, const std::filesystem::path& verified) const;

  const Options& options() const { return options_; }

 private:
  Status verify(const Release& release, const std::filesystem::path& file) const;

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

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace fw
