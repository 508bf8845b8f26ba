#pragma once
// The per-user folders of an application, resolved once at start from the environment the
// desktop gives (XDG base directories) and the location of the running program.
#include <cstddef>
#include <filesystem>
#include <string_view>

#include "fw/result.h"

namespace fw {

struct Folders {
  std::filesystem::path home;        // the user's home folder, symlinks resolved
  std::filesystem::path data;        // $XDG_DATA_HOME, else ~/.local/share
  std::filesystem::path app_data;    // data/<identifier>
  std::filesystem::path app_config;  // ($XDG_CONFIG_HOME, else ~/.config)/<identifier>
  std::filesystem::path app_cache;   // ($XDG_CACHE_HOME, else ~/.cache)/<identifier>
  std::filesystem::path app_log;     // app_data/logs
  std::filesystem::path temp;        // this launch's own, below the private one: launch_temp_dir
  std::filesystem::path resource;    // the folder that holds the running program
};

// Resolves every folder for the application `identifier` (one path component). Only the
// private temporary folder is created here; the others are created by whoever writes to them.
Result<Folders> resolve_folders(std::string_view identifier);

// Makes `path` a folder only the current user can reach: creates it with mode 0700 when
// missing (its parent must exist). An existing entry is refused, never repaired, when it is a
// symbolic link, not a folder, owned by another user, or open to group or others: in a shared
// parent such as /tmp any of these means someone else may control what lands inside.
Result<std::filesystem::path> ensure_private_dir(const std::filesystem::path& path);

// The private temporary folder below `system_temp`: "<identifier>-<uid>" when that is (or can
// be made) a private folder of the user's; when it is refused (another user took the name
// first), a new private folder "<identifier>-<uid>-XXXXXX" of an unpredictable name.
Result<std::filesystem::path> private_temp_dir(const std::filesystem::path& system_temp,
                                               std::string_view identifier);

// The temporary folder of this launch below `root` (the private temporary folder): a folder
// "run-XXXXXX" of its own, locked for as long as this process lives, so that whatever a run
// leaves there can go once the launch has ended, and never while it runs (another launch,
// another window of this one). Made at the first call; later calls of this process answer the
// same folder.
Result<std::filesystem::path> launch_temp_dir(const std::filesystem::path& root);

// Removes, with everything in them, the launch folders below `root` whose launch has ended (no
// process holds their lock any more): what killed runs left behind. Only this user's folders of
// that form are touched; the live launches' folders, this one's included, stay. Answers how
// many folders went.
std::size_t remove_ended_launch_dirs(const std::filesystem::path& root);

}  // namespace fw
