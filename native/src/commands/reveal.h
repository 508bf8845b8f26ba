#pragma once
// Shows files selected in the file manager.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "fw/result.h"

namespace vantorel {

// The file:// address of each path, in order. A path that is not absolute or names nothing
// fails the whole list: the file manager would be asked to show what is not there.
fw::Result<std::vector<std::string>> reveal_uris(const std::vector<std::string>& paths);

// Has the desktop's file manager (org.freedesktop.FileManager1 on the session bus) open the
// folders of `paths` with the files selected: one request, so one window shows them. Where no
// file manager is on the bus, the folder of the first path opens with the desktop's folder
// handler instead. Fails with "Error executing osascript: " when the request cannot be made at
// all, and "Failed to highlight files in Finder: " when it was refused; these texts are the
// command's answer to the page. `bus_address` names another bus than the session's.
fw::Status reveal_files(const std::vector<std::string>& paths,
                        const std::optional<std::string>& bus_address = std::nullopt);

}  // namespace vantorel
