#include "commands/hotkey.h"

#include <map>
#include <memory>

#include "fw/plugins/global_shortcut_plugin.h"
#include "tray/hotkey_registrar.h"
#include "tray/tray_events.h"

namespace vantorel {
namespace {

// One per application, made by the first call; main thread only.
HotkeyRegistrar& registrar_of(fw::App& app) {
  static std::map<fw::App*, std::unique_ptr<HotkeyRegistrar>> registrars;
  auto& registrar = registrars[&app];
  if (!registrar) {
    auto* plugin = app.plugin<fw::GlobalShortcutPlugin>();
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

fw::Result<nlohmann::json> register_hotkey_command(fw::App& app, const CommandArgs& args) {
  auto hotkey = args.text("hotkey");
  if (!hotkey) return fw::fail(hotkey.error());
  auto old_hotkey = args.optional_text("oldHotkey");
  if (!old_hotkey) return fw::fail(old_hotkey.error());
  if (auto registered = register_hotkey(app, *hotkey, *old_hotkey); !registered) {
    return fw::fail(registered.error());
  }
  return nullptr;
}

}  // namespace vantorel
