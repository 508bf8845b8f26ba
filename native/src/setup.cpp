#include "setup.h"

#include <fmt/format.h>

#include <memory>
#include <string>

#include "commands/hand_over_list.h"
#include "commands/hotkey.h"
#include "commands/tool_paths.h"
#include "fw/app.h"
#include "fw/log.h"
#include "fw/process.h"
#include "fw/store.h"
#include "fw/utf8.h"
#include "log_target.h"
#include "shell/app_menu.h"
#include "shell/identifiers.h"
#include "shell/startup_hotkey.h"
#include "shell/user_notice.h"
#include "tray/tray_events.h"
#include "tray/tray_panel.h"

namespace vantorel {
namespace {

constexpr const char* kExtensionId = "com.vantorel.sync.FinderSyncExtension";

fw::Result<std::shared_ptr<fw::Store>> open_data_store(fw::App& app) {
  return fw::Store::open(app.folders().app_data / "data.bin");
}

// The file-manager actions are elected for use through our stand-in of the system's plug-in
// tool, which lives in the resources: never a program found through PATH. Set-up waits for it.
fw::Status enable_finder_sync_extension(fw::App& app) {
  auto finished = fw::process::run_here(
      {app.folders().resource / "bin" / "pluginkit", {"-e", "use", "-i", kExtensionId}});
  if (!finished) {
    std::string text = "Error executing pluginkit: " + finished.error();
    fw::log::error(kLogTarget, text);
    return fw::fail(std::move(text));
  }
  // As the tool printed it: invalid UTF-8 becomes U+FFFD, a final line break stays.
  std::string stderr_text = fw::decode_lossy_utf8(finished->err);
  if (!finished->status.success()) {
    fw::log::error(kLogTarget, "Failed to enable Finder Sync extension: " + stderr_text);
    return fw::fail(std::move(stderr_text));
  }
  fw::log::info(kLogTarget, "Finder Sync extension enabled successfully.");
  return {};
}

// A shortcut that cannot be had (another program holds the keys, or the stored text is no
// shortcut) must not keep the program from starting: the user could not fix it otherwise.
void register_startup_hotkey(fw::App& app, fw::Store& store) {
  const auto choice = choose_startup_hotkey(store.get("hotkey"), store.get("settings"));
  if (choice.write_default) store.set("hotkey", kDefaultHotkey);
  if (!choice.text) return;
  if (auto registered = register_hotkey(app, *choice.text, std::nullopt); !registered) {
    fw::log::error(kLogTarget, registered.error());
    notify_user("The Vantorel shortcut is not available",
                fmt::format("{}. Choose another shortcut in the settings.", registered.error()));
  }
}

}  // namespace

fw::Status setup_app(fw::App& app) {
  fw::log::info(kLogTarget, "Setting up Vantorel");
  // Only the program installs tools: no page command moves, replaces or writes into the tool
  // library, nor moves the folders above it.
  app.grants().protect(tool_library(app.folders()));
  // The same for our own programs that named commands start, and for the hand-over folder: a
  // list there opens the files it names to the tool window.
  app.grants().protect(app.folders().resource / "bin");
  app.grants().protect(hand_over_folder(app.folders()));

  auto session_id = new_session_id();
  if (!session_id) return fw::fail(session_id.error());
  {
    auto store = open_data_store(app);
    if (!store) return fw::fail(store.error());
    (*store)->set("session_id", *session_id);
    if (!(*store)->has("uid")) {
      auto uid = new_installation_id();
      if (!uid) return fw::fail(uid.error());
      (*store)->set("uid", *uid);
    }
    if (auto saved = (*store)->save(); !saved) return fw::fail(saved.error());
  }

  app.set_activation_policy(fw::ActivationPolicy::Accessory);

  if (!app.window("tray")) return fw::fail("no window labelled `tray` is configured");
  if (auto panel = make_tray_panel(app, "tray"); !panel) return fw::fail(panel.error());
  // The panel never has a taskbar entry, whatever the activation policy.
  app.window("tray")->pin_off_taskbar();

  {
    auto store = open_data_store(app);
    if (!store) return fw::fail(store.error());
    register_startup_hotkey(app, **store);
  }

  if (auto enabled = enable_finder_sync_extension(app); !enabled) return enabled;

  auto store = open_data_store(app);
  if (!store) return fw::fail(store.error());
  if (auto icon = install_tray_icon(app); !icon) return icon;
  install_tray_event_handler(app, std::move(*store));
  app.on_menu_event(menu_event_handler);

  fw::log::info(kLogTarget, "Vantorel setup complete");
  return {};
}

}  // namespace vantorel
