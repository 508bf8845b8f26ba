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

// Stops the host when one is `running` (then gives it a second to go) and starts ours detached;
// logs each step. Failures are logged and end the launch; they never touch the rest of the
// program. Driven by the main loop: nothing waits for it.
void launch_finder_sync_app(fw::process::Runner& processes,
                            const std::filesystem::path& resource_folder, bool running);

// Looks for a running host on a worker, then launches ours from the main loop.
void start_finder_sync_launch_task(fw::App& app);

}  // namespace vantorel
