#pragma once
// The file-manager menu entries of the program for one user: Nautilus scripts, Nemo actions
// and Dolphin service menus, each starting the host program with the chosen action.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fw/result.h"

namespace standin {

struct ActionFile {
  std::filesystem::path path;
  std::string content;
  mode_t mode;
};

// Every line our files carry, so removal never touches a file the user wrote.
inline constexpr std::string_view kActionFileMarker = "vantorel-file-manager-action";

// The files that offer the menu entries below `data_home` ($XDG_DATA_HOME) and run `host`
// (an absolute path) with "--action ID" and the chosen files.
fw::Result<std::vector<ActionFile>> action_files(const std::filesystem::path& data_home,
                                                 const std::filesystem::path& host);

// Makes the user's menu entries exactly `wanted`: writes what is missing or differs, and
// removes our files that are not wanted (all of them for an empty list). Files without the
// marker are never removed.
fw::Status sync_action_files(const std::filesystem::path& data_home,
                             const std::vector<ActionFile>& wanted);

}  // namespace standin
