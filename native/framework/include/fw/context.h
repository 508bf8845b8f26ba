#pragma once
// The compiled configuration, built once on its own thread and then read-only.
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fw/assets.h"
#include "fw/csp.h"
#include "fw/window_options.h"

namespace fw {

class InstallationSettings;
struct AclTables;

struct Identity {
  std::string identifier;  // names the application's own folders
  std::string product_name;
  std::string version;
};

struct SemVer {
  unsigned major = 0, minor = 0, patch = 0;
  std::string text;
};
Result<SemVer> parse_semver(std::string_view text);

struct PackageInfo {
  std::string name;
  SemVer version;
  std::string authors;
  std::string description;
};

// URI schemes the framework serves: pages (whose origin also takes the bridge's binary path,
// binary_call.h) and local files.
struct Schemes {
  std::string page = "vtl";
  std::string asset = "vtlasset";
};

struct Context {
  Identity identity;
  PackageInfo package;
  std::vector<WindowOptions> windows;
  // The program's icon as image files of several sizes, relative to the resource folder; every
  // window shows it (the window manager picks the size it draws).
  std::vector<std::filesystem::path> window_icons;
  Csp csp;
  std::vector<std::string> asset_scope;  // allow patterns, e.g. "$HOME/**"
  // Folders of the resource folder the page scheme serves as "/<name>/..." (fw/page_folders.h).
  std::vector<std::string> page_folders;
  nlohmann::json plugin_settings = nlohmann::json::object();
  const AssetTable* assets = nullptr;
  // Outside origins, service keys and other values that belong to the installation.
  std::shared_ptr<const InstallationSettings> settings;
  // Values every page reads at document start as the frozen global `__FW_PAGE_SETTINGS__` (a
  // JSON object). Everything here is visible to page scripts: never put a secret in it.
  nlohmann::json page_settings = nlohmann::json::object();
  Schemes schemes;
  // Which windows may call which plugin commands, and with what scopes (fw/acl.h). Without
  // tables the command gate refuses every plugin command.
  std::shared_ptr<const AclTables> acl;
};

}  // namespace fw
