/*
 * Builds the list of framework plugins that the program runs with. Each is made once, on the heap,
 * and the finished list is handed to the caller, who owns the plugins from then on. A plugin
 * missing from this list is not created here, so adding one takes both its header and a line in
 * the function.
 */
#include "plugins.h"

#include "fw/plugins/app_info_plugin.h"
#include "fw/plugins/autostart_plugin.h"
#include "fw/plugins/deep_link_plugin.h"
#include "fw/plugins/dialog_plugin.h"
#include "fw/plugins/event_plugin.h"
#include "fw/plugins/fs_plugin.h"
#include "fw/plugins/global_shortcut_plugin.h"
#include "fw/plugins/http_plugin.h"
#include "fw/plugins/menu_plugin.h"
#include "fw/plugins/notification_plugin.h"
#include "fw/plugins/os_plugin.h"
#include "fw/plugins/path_plugin.h"
#include "fw/plugins/positioner_plugin.h"
#include "fw/plugins/process_plugin.h"
#include "fw/plugins/resources_plugin.h"
#include "fw/plugins/shell_plugin.h"
#include "fw/plugins/store_plugin.h"
#include "fw/plugins/tray_plugin.h"
#include "fw/plugins/updater_plugin.h"
#include "fw/plugins/webview_plugin.h"
#include "fw/plugins/window_plugin.h"

namespace vantorel {

std::vector<std::unique_ptr<fw::Plugin>> plugins(fw::LogSettings log_settings) {
  // Filled one by one because a braced list would have to copy its elements, and a unique_ptr
  // cannot be copied.
  std::vector<std::unique_ptr<fw::Plugin>> all;
  all.push_back(std::make_unique<fw::PositionerPlugin>());
  all.push_back(std::make_unique<fw::AutostartPlugin>());
  all.push_back(std::make_unique<fw::DeepLinkPlugin>());
  // The settings are moved into the log plugin, so `log_settings` must not be used after this
  // line.
  all.push_back(std::make_unique<fw::LogPlugin>(std::move(log_settings)));
  all.push_back(std::make_unique<fw::DialogPlugin>());
  all.push_back(std::make_unique<fw::StorePlugin>());
  all.push_back(std::make_unique<fw::OsPlugin>());
  all.push_back(std::make_unique<fw::NotificationPlugin>());
  all.push_back(std::make_unique<fw::UpdaterPlugin>());
  all.push_back(std::make_unique<fw::FsPlugin>());
  all.push_back(std::make_unique<fw::HttpPlugin>());
  all.push_back(std::make_unique<fw::ProcessPlugin>());
  all.push_back(std::make_unique<fw::ShellPlugin>());
  // The framework's own command groups.
  all.push_back(std::make_unique<fw::PathPlugin>());
  all.push_back(std::make_unique<fw::WindowPlugin>());
  all.push_back(std::make_unique<fw::WebviewPlugin>());
  all.push_back(std::make_unique<fw::AppInfoPlugin>());
  all.push_back(std::make_unique<fw::EventPlugin>());
  all.push_back(std::make_unique<fw::ResourcesPlugin>());
  all.push_back(std::make_unique<fw::MenuPlugin>());
  all.push_back(std::make_unique<fw::TrayPlugin>());
  all.push_back(std::make_unique<fw::GlobalShortcutPlugin>());
  // Returned without copying, which the unique_ptr elements would not allow; the order is that of
  // the calls above.
  return all;
}

}  // namespace vantorel
