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
#include "window_args.h"

namespace fw {
namespace {

constexpr const char* kTarget = "fw::process";
std::atomic<bool> g_restart{false};

}  // namespace

bool ProcessPlugin::handle(App& app, std::string_view command, Call& call) {
  if (command == "exit") {
    auto code = args::or_default<int>(call.args(), "code", command, 0);
    if (!code) {
      call.reject(code.error());
      return true;
    }
    call.resolve(nullptr);
    app.exit(*code);
  } else if (command == "restart") {
    log::info(kTarget, "restart requested by a page");
    g_restart = true;
    call.resolve(nullptr);
    app.exit(0);
  } else {
    return false;
  }
  return true;
}

bool restart_requested() {
  return g_restart;
}

Status relaunch() {
  auto arguments = own_command_line();
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  // The program's own file, even when it was started by a relative path or through PATH.
  ::execv("/proc/self/exe", argv.data());
  return fail(fmt::format("cannot start the program again: {}", std::strerror(errno)));
}

}  // namespace fw
