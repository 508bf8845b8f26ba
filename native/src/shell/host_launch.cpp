#include "shell/host_launch.h"

#include <fmt/format.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <system_error>
#include <thread>

#include "fw/gobject.h"
#include "fw/log.h"
#include "log_target.h"

namespace vantorel {
namespace {

// Called by absolute path: a PATH entry of the user's must not decide what we run.
constexpr const char* kPkill = "/usr/bin/pkill";

std::string error_text(GError* error) {
  return error ? error->message : "unknown error";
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

void launch_finder_sync_app(const std::filesystem::path& resource_folder) {
  if (!processes_named("/proc", kHostProcessName, ::getuid()).empty()) {
    // Only processes of exactly this name and of this user: a text editor or a `tail -f` whose
    // command line merely mentions the name is none of ours to end.
    const std::string uid = std::to_string(::getuid());
    const char* argv[] = {kPkill, "-x", "-U", uid.c_str(), kHostProcessName, nullptr};
    GError* error = nullptr;
    gchar* out = nullptr;
    gchar* err = nullptr;
    const gboolean started =
        g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr,
                     &out, &err, nullptr, &error);
    g_free(out);
    g_free(err);
    if (!started) {
      fw::log::error(kLogTarget, fmt::format("Failed to stop VantorelSync: {}", error_text(error)));
      g_clear_error(&error);
      return;
    }
    fw::log::info(kLogTarget, "Stopped existing VantorelSync process");
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }

  if (resource_folder.empty()) {
    fw::log::error(kLogTarget,
                   "failed to resolve vantorel sync utility: the resource folder is unknown");
    return;
  }
  const auto host = resource_folder / "bin" / kHostProcessName;
  const auto open = resource_folder / "bin" / "open";
  const std::string host_text = host.string();
  if (!g_utf8_validate(host_text.c_str(), static_cast<gssize>(host_text.size()), nullptr)) {
    fw::log::error(kLogTarget,
                   "failed to resolve vantorel sync utility: the path of the host "
                   "program is not valid UTF-8 text");
    return;
  }
  const std::string open_text = open.string();
  const char* argv[] = {open_text.c_str(), "-a", host_text.c_str(), nullptr};
  GError* error = nullptr;
  // Not waited for; GLib's intermediate child leaves nothing to reap. Standard input stays
  // ours as well, like the outputs.
  if (!g_spawn_async(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_CHILD_INHERITS_STDIN,
                     nullptr, nullptr, nullptr, &error)) {
    fw::log::error(kLogTarget,
                   fmt::format("Failed to start the finder sync app: {}", error_text(error)));
    g_clear_error(&error);
    return;
  }
  fw::log::info(kLogTarget, "Started vantorel-sync");
}

void start_finder_sync_launch_task(fw::App& app) {
  app.workers().post([resource = app.folders().resource] { launch_finder_sync_app(resource); });
}

}  // namespace vantorel
