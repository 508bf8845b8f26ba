#include "run.h"

#include <cstdio>
#include <cstdlib>

#include "app_context.h"
#include "commands/archive_unpacker.h"
#include "commands/registry.h"
#include "commands/tool_paths.h"
#include "commands/tool_profiles.h"
#include "context_thread.h"
#include "fw/app.h"
#include "fw/log.h"
#include "fw/plugins/log_plugin.h"
#include "fw/plugins/process_plugin.h"
#include "fw/single_instance.h"
#include "fw/store.h"
#include "fw/update_launch.h"
#include "log_target.h"
#include "plugins.h"
#include "run_events.h"
#include "setup.h"
#include "shell/app_menu.h"
#include "shell/window_events.h"

namespace vantorel {
namespace {

[[noreturn]] void stop(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::exit(101);
}

fw::LogSettings log_settings() {
  fw::LogSettings settings;
  settings.max_level = fw::log::Level::Debug;
  settings.to_stdout = true;
  settings.to_log_folder = true;  // named after the product: Vantorel.log
  settings.to_pages = true;
  settings.max_file_size = 5'242'880;
  return settings;
}

}  // namespace

void run() {
  // Before anything else: a guard of an update only guards, and a program that an update has
  // just started takes over the guard's channel.
  fw::prepare_update_launch();
  fw::log::info(kLogTarget, "Starting Vantorel");

  fw::Builder builder;
  for (auto& plugin : plugins(log_settings())) builder.plugin(std::move(plugin));
  builder.commands(program_commands())
      .menu(create_menu)
      .setup(setup_app)
      .on_window_event(window_event_handler);

  auto context = build_context_on_thread(create_app_context);
  if (!context) stop(context.error());

  // A later launch only hands its link (or a reopen) to the running program.
  if (fw::hand_over_to_running_instance(context->identity.identifier)) {
    fw::confirm_update_handed_over();
    std::exit(0);
  }

  // Only the one instance that runs may replace its own folder; an applied update starts the
  // new program in this process and does not come back.
  fw::apply_staged_update_at_launch(
      *context, [](const auto& archive, const auto& staging, const auto& destination) {
        return unpack::unpack_file(archive, staging, destination);
      });

  auto app = builder.build(std::move(*context));
  if (!app) stop("error while running application: " + app.error());
  // Tool runs share the processors, within their memory and time limits; helpers outside the
  // tool library never wait for them.
  const auto& folders = (*app)->folders();
  (*app)->processes().set_cost(tool_cost(tool_library(folders)));
  (*app)->processes().set_limits(tool_limits(tool_library(folders), folders.resource / "bin"));

  const int status = (*app)->run(run_event_handler);
  fw::Store::flush_all();
  app->reset();
  if (fw::restart_requested()) {
    // Returns only when the program could not be started again.
    if (auto restarted = fw::relaunch(); !restarted) {
      std::fprintf(stderr, "%s\n", restarted.error().c_str());
    }
  }
  std::exit(status);
}

}  // namespace vantorel
