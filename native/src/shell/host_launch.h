#pragma once
// The file-manager host: at every start the running copy is replaced by the one in our
// resources, so an update of the program also updates the host.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fw/app.h"

namespace vantorel {

inline constexpr const char* kHostProcessName = "VantorelSync";

// Process ids of the user's processes whose name is exactly `name`.
std::vector<pid_t> processes_named(const std::filesystem::path& proc_root, const std::string& name,
                                   uid_t owner);

// Stops a running host (then waits a second for it to go) and starts ours; logs each step.
// Failures are logged and end the launch; they never touch the rest of the program.
void launch_finder_sync_app(const std::filesystem::path& resource_folder);

// Runs the launch on a worker; nothing waits for it.
void start_finder_sync_launch_task(fw::App& app);

}  // namespace vantorel
