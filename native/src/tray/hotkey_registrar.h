#pragma once
// The global shortcut that toggles the tray panel: releasing the previous one, parsing and
// registering the new one, and the press handler bound to the latest shortcut asked for.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "fw/plugins/global_shortcut_plugin.h"
#include "fw/result.h"

namespace vantorel {

class HotkeyRegistrar {
 public:
  // `shortcuts` null: the desktop offers no global shortcuts. `on_press` runs on each press of
  // the bound shortcut.
  HotkeyRegistrar(fw::GlobalShortcuts* shortcuts, std::function<void()> on_press);

  // Errors: "Failed to parse hotkey: " (nothing released), "Failed to unregister old hotkey: "
  // or "Failed to register hotkey: " (the old shortcut registered and bound again), each
  // followed by the cause.
  fw::Status register_hotkey(std::string_view hotkey, const std::optional<std::string>& old_hotkey);

  // The shortcut the press handler answers to; nothing before the first call that got past
  // parsing.
  const std::optional<fw::Shortcut>& bound() const { return bound_; }

 private:
  void pressed(const fw::ShortcutEvent& event);
  fw::Status shortcut_registration(std::string_view text);

  fw::GlobalShortcuts* shortcuts_;
  std::function<void()> on_press_;
  bool installed_ = false;
  std::optional<fw::Shortcut> bound_;
};

}  // namespace vantorel
