#include "run.h"

#include <cstdio>
#include <cstdlib>

#include "app_context.h"
#include "context_thread.h"
#include "dispatcher.h"
#include "fw/app.h"
#include "fw/log.h"
#include "fw/plugins/app_info_plugin.h"
#include "fw/plugins/autostart_plugin.h"
#include "fw/plugins/deep_link_plugin.h"
#include "fw/plugins/dialog_plugin.h"
#include "fw/plugins/event_plugin.h"
#include "fw/plugins/fs_plugin.h"
#include "fw/plugins/global_shortcut_plugin.h"
#include "fw/plugins/http_plugin.h"
#include "fw/plugins/log_plugin.h"
#include "fw/plugins/menu_plugin.h"
#include "fw/plugins/notification_plugin.h"
#include "fw/plugins/os_plugin.h"
#include "fw/plugins/path_plugin.h"
#include "fw/plugins/positioner_plugin.h"
#include "fw/plugins/process_plugin.h"
#include "fw/plugins/shell_plugin.h"
#include "fw/plugins/store_plugin.h"
#include "fw/plugins/tray_plugin.h"
#include "fw/plugins/updater_plugin.h"
#include "fw/plugins/webview_plugin.h"
#include "fw/plugins/window_plugin.h"
#include "fw/single_instance.h"
#include "fw/store.h"
#include "log_target.h"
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
  fw::log::info(kLogTarget, "Starting Vantorel");

  fw::Builder builder;
  // The order is the set-up order.
  builder.plugin(std::make_unique<fw::PositionerPlugin>())
      .plugin(std::make_unique<fw::AutostartPlugin>())
      .plugin(std::make_unique<fw::DeepLinkPlugin>())
      .plugin(std::make_unique<fw::LogPlugin>(log_settings()))
      .plugin(std::make_unique<fw::DialogPlugin>())
      .plugin(std::make_unique<fw::StorePlugin>())
      .plugin(std::make_unique<fw::OsPlugin>())
      .plugin(std::make_unique<fw::NotificationPlugin>())
      .plugin(std::make_unique<fw::UpdaterPlugin>())
      .plugin(std::make_unique<fw::FsPlugin>())
      .plugin(std::make_unique<fw::HttpPlugin>())
      .plugin(std::make_unique<fw::ProcessPlugin>())
      .plugin(std::make_unique<fw::ShellPlugin>());
  // The framework's own command groups.
  builder.plugin(std::make_unique<fw::PathPlugin>())
      .plugin(std::make_unique<fw::WindowPlugin>())
      .plugin(std::make_unique<fw::WebviewPlugin>())
      .plugin(std::make_unique<fw::AppInfoPlugin>())
      .plugin(std::make_unique<fw::EventPlugin>())
      .plugin(std::make_unique<fw::MenuPlugin>())
      .plugin(std::make_unique<fw::TrayPlugin>())
      .plugin(std::make_unique<fw::GlobalShortcutPlugin>());
  builder.invoke_handler(dispatch_command)
      .menu(create_menu)
      .setup(setup_app)
      .on_window_event(window_event_handler);

  auto context = build_context_on_thread(create_app_context);
  if (!context) stop(context.error());

  // A later launch only hands its link (or a reopen) to the running program.
  if (fw::hand_over_to_running_instance(context->identity.identifier)) std::exit(0);

  auto app = builder.build(std::move(*context));
  if (!app) stop("error while running application: " + app.error());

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
