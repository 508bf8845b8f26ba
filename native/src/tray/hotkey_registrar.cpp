#include "tray/hotkey_registrar.h"

#include <utility>

#include "fw/log.h"
#include "log_target.h"

namespace vantorel {

HotkeyRegistrar::HotkeyRegistrar(fw::GlobalShortcuts* shortcuts, std::function<void()> on_press)
    : shortcuts_(shortcuts), on_press_(std::move(on_press)) {}

fw::Status HotkeyRegistrar::register_hotkey(std::string_view hotkey,
                                            const std::optional<std::string>& old_hotkey) {
  // The new text is read before anything is released: a mistyped shortcut must not cost the
  // user the one that works.
  auto parsed = fw::parse_shortcut(hotkey);
  if (!parsed) return fw::fail("Failed to parse hotkey: " + parsed.error());
  if (!shortcuts_) {
    return fw::fail("Failed to register hotkey: global shortcuts are not available here");
  }
  // An old text that is no shortcut is passed over; before the first installation nothing of
  // ours is registered that could be released.
  std::optional<std::string> released;
  if (old_hotkey && installed_ && fw::parse_shortcut(*old_hotkey)) {
    if (auto done = shortcuts_->unregister_shortcut(*old_hotkey); !done) {
      return fw::fail("Failed to unregister old hotkey: " + done.error());
    }
    released = *old_hotkey;
  }
  // The handler answers to this call's shortcut from now on; shortcuts registered before stay
  // registered.
  installed_ = true;
  const auto previous = std::exchange(bound_, *parsed);
  auto registered = shortcut_registration(hotkey);
  if (!registered) {
    // Another program may hold the new keys: the shortcut in force before stays in force.
    if (released) (void)shortcut_registration(*released);
    bound_ = previous;
    return fw::fail("Failed to register hotkey: " + registered.error());
  }
  fw::log::info(kLogTarget, "Registered hotkey: " + std::string(hotkey));
  return {};
}

fw::Status HotkeyRegistrar::shortcut_registration(std::string_view text) {
  auto registered = shortcuts_->register_shortcut(
      text, [this](const fw::ShortcutEvent& event) { pressed(event); });
  if (!registered) return fw::fail(registered.error());
  return {};
}

void HotkeyRegistrar::pressed(const fw::ShortcutEvent& event) {
  if (event.state != fw::ShortcutState::Pressed || !bound_) return;
  auto shortcut = fw::parse_shortcut(event.shortcut);
  if (shortcut && *shortcut == *bound_ && on_press_) on_press_();
}

}  // namespace vantorel
