/*
 * Binds a global shortcut to showing the tray, on request from a page. The command reads the new
 * and the former shortcut from the call and passes both to a registrar that is kept per
 * application. Because the same registrar serves later calls, its state carries over from one
 * registration to the next.
 */
#include "commands/hotkey.h"

#include <map>
#include <memory>

#include "commands/registry.h"
#include "fw/plugins/global_shortcut_plugin.h"
#include "tray/hotkey_registrar.h"
#include "tray/tray_events.h"

namespace vantorel {
namespace {

// One per application, made by the first call; main thread only.
HotkeyRegistrar& registrar_of(fw::App& app) {
  // Keyed by the application's address; the press handler also holds a reference to it, so the
  // application must outlive its use here.
  static std::map<fw::App*, std::unique_ptr<HotkeyRegistrar>> registrars;
  auto& registrar = registrars[&app];
  if (!registrar) {
    auto* plugin = app.plugin<fw::GlobalShortcutPlugin>();
    // Without the plugin the registrar is still created, with a null shortcut service.
    registrar = std::make_unique<HotkeyRegistrar>(plugin ? &plugin->shortcuts() : nullptr,
                                                  [&app] { show_tray(app); });
  }
  return *registrar;
}

}  // namespace

fw::Status register_hotkey(fw::App& app, std::string_view hotkey,
                           std::optional<std::string> old_hotkey) {
  return registrar_of(app).register_hotkey(hotkey, old_hotkey);
}

namespace {

struct HotkeyArgs {
  std::string hotkey;
  std::optional<std::string> old_hotkey;
};

// Key grabs belong to the windows' thread.
const Registered kRegisterHotkey(
    "register_hotkey", fw::Thread::Main,
    [](fw::Services& services, const fw::Call& call) -> fw::Result<nlohmann::json> {
      auto args = FW_TRY(fw::Args(call).read(fw::field("hotkey", &HotkeyArgs::hotkey),
                                             fw::field("oldHotkey", &HotkeyArgs::old_hotkey)));
      // A failure here returns to the page as the command's error; success answers null.
      FW_TRY(register_hotkey(*services.app, args.hotkey, std::move(args.old_hotkey)));
      return nullptr;
    });

}  // namespace

}  // namespace vantorel
