#include "shell/host_launch.h"

#include <fmt/format.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <system_error>

#include "fw/guard.h"
#include "fw/log.h"
#include "fw/main_thread.h"
#include "fw/process.h"
#include "log_target.h"

namespace vantorel {
namespace {

// Called by absolute path: a PATH entry of the user's must not decide what we run.
constexpr const char* kPkill = "/usr/bin/pkill";

// Ours, through the open stand-in, which starts it in a session of its own.
void start_host(const std::filesystem::path& resource_folder) {
  if (resource_folder.empty()) {
    fw::log::error(kLogTarget,
                   "failed to resolve vantorel sync utility: the resource folder is unknown");
    return;
  }
  const std::string host = (resource_folder / "bin" / kHostProcessName).string();
  if (!g_utf8_validate(host.c_str(), static_cast<gssize>(host.size()), nullptr)) {
    fw::log::error(kLogTarget,
                   "failed to resolve vantorel sync utility: the path of the host "
                   "program is not valid UTF-8 text");
    return;
  }
  // Detached: the host never holds our standard streams or any other descriptor, so whoever
  // reads our output sees its end when we end.
  if (auto started = fw::process::start_detached({resource_folder / "bin" / "open", {"-a", host}});
      !started) {
    fw::log::error(kLogTarget,
                   fmt::format("Failed to start the finder sync app: {}", started.error()));
    return;
  }
  fw::log::info(kLogTarget, "Started vantorel-sync");
}

}  // namespace
std::vector<pid_t> processes_named(const std::filesystem::path& proc_root, const std::string& name,
                                   uid_t owner) {
  std::vector<pid_t> found;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(proc_root, ec)) {
    const auto& dir = entry.path();
    const auto pid_text = dir.filename().string();
    if (pid_text.empty() || pid_text.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    std::ifstream comm(dir / "comm");
    std::string comm_name;
    if (!std::getline(comm, comm_name) || comm_name != name) continue;
    struct stat info {};
    // A process that ended since the listing is simply not there any more.
    if (::stat(dir.c_str(), &info) != 0 || info.st_uid != owner) continue;
    found.push_back(static_cast<pid_t>(std::stol(pid_text)));
  }
  return found;
}

void launch_finder_sync_app(fw::process::Runner& processes,
                            const std::filesystem::path& resource_folder, bool running) {
  if (!running) {
    start_host(resource_folder);
    return;
  }
  // Only processes of exactly this name and of this user: a text editor or a `tail -f` whose
  // command line merely mentions the name is none of ours to end.
  processes.run_to_end(
      {kPkill, {"-x", "-U", std::to_string(::getuid()), kHostProcessName}},
      [resource_folder](fw::Result<fw::process::Finished> stopped) {
        if (!stopped) {
          fw::log::error(kLogTarget,
                         fmt::format("Failed to stop VantorelSync: {}", stopped.error()));
          return;
        }
        fw::log::info(kLogTarget, "Stopped existing VantorelSync process");
        // A second for it to go, on a timer: nothing waits meanwhile.
        g_timeout_add_seconds_full(
            G_PRIORITY_DEFAULT, 1,
            [](gpointer folder) -> gboolean {
              fw::run_guarded("Starting VantorelSync", [folder] {
                start_host(*static_cast<const std::filesystem::path*>(folder));
              });
              return G_SOURCE_REMOVE;
            },
            new std::filesystem::path(resource_folder),
            [](gpointer folder) { delete static_cast<std::filesystem::path*>(folder); });
      });
}

void start_finder_sync_launch_task(fw::App& app) {
  // Reading the name of every process of the system is a worker's job: the windows are still
  // loading their pages from the main loop.
  app.workers().post([&processes = app.processes(), resource = app.folders().resource] {
    fw::run_guarded("Looking for VantorelSync", [&] {
      const bool running = !processes_named("/proc", kHostProcessName, ::getuid()).empty();
      fw::run_on_main([&processes, resource, running] {
        fw::run_guarded("Starting VantorelSync",
                        [&] { launch_finder_sync_app(processes, resource, running); });
      });
    });
  });
}

}  // namespace vantorel
