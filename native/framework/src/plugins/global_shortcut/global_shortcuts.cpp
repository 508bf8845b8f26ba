// The process's table of global shortcuts over a key grabber.
#include <fmt/format.h>

#include "fw/plugins/global_shortcut_plugin.h"

namespace fw {

// Held by shared_ptr so that a press can keep it alive after it leaves the table.
struct GlobalShortcuts::Entry {
  std::string text;
  Shortcut shortcut;
  ShortcutHandler handler;
};

GlobalShortcuts::GlobalShortcuts(std::unique_ptr<KeyGrabber> grabber)
    : grabber_(std::move(grabber)) {}

// The grab callbacks hold `this`, so every remaining grab is released before the table goes.
GlobalShortcuts::~GlobalShortcuts() {
  for (const auto& [id, entry] : entries_) grabber_->release(entry->shortcut.accelerator());
}

void GlobalShortcuts::on_any_press(ShortcutHandler observer) {
  observer_ = std::move(observer);
}

Result<Shortcut> GlobalShortcuts::register_shortcut(std::string_view text,
                                                    ShortcutHandler handler) {
  auto shortcut = parse_shortcut(text);
  if (!shortcut) return fail(fmt::format("invalid shortcut `{}`: {}", text, shortcut.error()));
  // One grab per combination: a second registration would be released by the first
  // unregistration of either text.
  if (auto known = entries_.find(shortcut->id); known != entries_.end()) {
    return fail(
        fmt::format("shortcut `{}` is already registered as `{}`", text, known->second->text));
  }
  const auto id = shortcut->id;
  // The callback carries the id rather than the entry, so a press is looked up afresh each time.
  // The entry is stored only after the grab succeeds; a refused grab leaves the table unchanged.
  if (auto grabbed = grabber_->grab(shortcut->accelerator(), [this, id] { pressed(id); });
      !grabbed) {
    return fail(fmt::format("shortcut `{}` cannot be registered: {}", text, grabbed.error()));
  }
  entries_.emplace(
      id, std::make_shared<Entry>(Entry{std::string(text), *shortcut, std::move(handler)}));
  return *shortcut;
}

// Matching goes by id, not by text: what was registered as "Ctrl+Shift+A" can be released as
// "Shift+Control+KeyA". A valid shortcut that is not registered succeeds without touching the
// grabber.
Result<Shortcut> GlobalShortcuts::unregister_shortcut(std::string_view text) {
  auto shortcut = parse_shortcut(text);
  if (!shortcut) return fail(fmt::format("invalid shortcut `{}`: {}", text, shortcut.error()));
  if (auto known = entries_.find(shortcut->id); known != entries_.end()) {
    grabber_->release(shortcut->accelerator());
    entries_.erase(known);
  }
  return *shortcut;
}

// A text that does not parse counts as not registered.
bool GlobalShortcuts::is_registered(std::string_view text) const {
  auto shortcut = parse_shortcut(text);
  return shortcut && entries_.contains(shortcut->id);
}

void GlobalShortcuts::pressed(std::uint32_t id) {
  auto found = entries_.find(id);
  // A press may name an id that has since been unregistered; it is dropped.
  if (found == entries_.end()) return;
  // Held while the handlers run: a handler may unregister its own shortcut.
  auto entry = found->second;
  const ShortcutEvent event{entry->text, id, ShortcutState::Pressed};
  // The shortcut's own handler runs before the observer, and the event owns what both read, so
  // erasing the entry in between does no harm.
  if (entry->handler) entry->handler(event);
  if (observer_) observer_(event);
}

}  // namespace fw
