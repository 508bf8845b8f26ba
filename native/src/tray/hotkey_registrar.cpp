#include "tray/hotkey_registrar.h"

#include "fw/log.h"
#include "log_target.h"

namespace vantorel {

HotkeyRegistrar::HotkeyRegistrar(fw::GlobalShortcuts* shortcuts, std::function<void()> on_press)
    : shortcuts_(shortcuts), on_press_(std::move(on_press)) {}

fw::Status HotkeyRegistrar::register_hotkey(std::string_view hotkey,
                                            const std::optional<std::string>& old_hotkey) {
  // An old text that is no shortcut is passed over; before the first installation nothing of
  // ours is registered that could be released.
  if (old_hotkey && installed_ && shortcuts_ && fw::parse_shortcut(*old_hotkey)) {
    if (auto released = shortcuts_->unregister_shortcut(*old_hotkey); !released) {
      return fw::fail("Failed to unregister old hotkey: " + released.error());
    }
  }
  auto parsed = fw::parse_shortcut(hotkey);
  if (!parsed) return fw::fail("Failed to parse hotkey: " + parsed.error());
  if (!shortcuts_) {
    return fw::fail("Failed to register hotkey: global shortcuts are not available here");
  }
  // The handler answers to this call's shortcut from now on, whether or not it registers;
  // shortcuts registered before stay registered.
  installed_ = true;
  bound_ = *parsed;
  auto registered = shortcuts_->register_shortcut(
      hotkey, [this](const fw::ShortcutEvent& event) { pressed(event); });
  if (!registered) return fw::fail("Failed to register hotkey: " + registered.error());
  fw::log::info(kLogTarget, "Registered hotkey: " + std::string(hotkey));
  return {};
}

void HotkeyRegistrar::pressed(const fw::ShortcutEvent& event) {
  if (event.state != fw::ShortcutState::Pressed || !bound_) return;
  auto shortcut = fw::parse_shortcut(event.shortcut);
  if (shortcut && *shortcut == *bound_ && on_press_) on_press_();
}

}  // namespace vantorel
