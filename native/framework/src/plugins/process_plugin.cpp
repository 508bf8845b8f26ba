/*
 * Lets a page end or restart the program. A restart is an ordinary exit with a flag set
 * beforehand; the flag can then be read through restart_requested, and relaunch replaces the
 * process image with a fresh start of the same executable. Setup must have stored the app before
 * either command runs.
 */
#include "fw/plugins/process_plugin.h"

#include <fmt/format.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "fw/app.h"
#include "fw/log.h"
#include "fw/single_instance.h"

namespace fw {
namespace {

constexpr const char* kTarget = "fw::process";
std::atomic<bool> g_restart{false};

}  // namespace

ProcessPlugin::ProcessPlugin() {
  commands_
      .add_later("exit",
                 [this](Call& call) -> Status {
                   const auto code = FW_TRY(Args(call).get_or<int>("code", 0));
                   // The page is answered before the exit is requested.
                   call.resolve(nullptr);
                   app_->exit(code);
                   return {};
                 })
      .add_later("restart", [this](Call& call) -> Status {
        log::info(kTarget, "restart requested by a page");
        g_restart = true;
        call.resolve(nullptr);
        app_->exit(0);
        return {};
      });
}

Status ProcessPlugin::setup(App& app) {
  app_ = &app;
  return {};
}

bool restart_requested() {
  return g_restart;
}

Status relaunch() {
  auto arguments = own_command_line();
  std::vector<char*> argv;
  // The pointers refer to the strings in `arguments`, so that vector must stay alive and unchanged
  // until execv, which also needs the closing null.
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  // The program's own file, even when it was started by a relative path or through PATH.
  ::execv("/proc/self/exe", argv.data());
  // Reached only when execv failed, since on success it does not return.
  return fail(fmt::format("cannot start the program again: {}", std::strerror(errno)));
}

}  // namespace fw
