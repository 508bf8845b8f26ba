#pragma once
// System-wide keyboard shortcuts: one table per process, used by native code and by pages.
//
// Page commands: `register` {shortcuts: [text, ...]} answers [{shortcut, id}, ...] and registers
// all of them or none; `unregister` {shortcuts: [...]} answers the same list and passes over a
// shortcut that is not registered. Every press of a registered shortcut (whoever registered it)
// is broadcast as kShortcutEvent with {shortcut, id, state: "Pressed"}, `shortcut` being the text
// it was registered with.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "fw/plugin.h"
#include "fw/plugins/shortcut.h"
#include "fw/result.h"

namespace fw {

inline constexpr const char* kShortcutEvent = "global-shortcut://event";

enum class ShortcutState { Pressed, Released };

struct ShortcutEvent {
  std::string shortcut;  // the text it was registered with
  std::uint32_t id = 0;
  ShortcutState state = ShortcutState::Pressed;
};

using ShortcutHandler = std::function<void(const ShortcutEvent&)>;

// Grabs key combinations for the whole desktop session. Main thread only.
class KeyGrabber {
 public:
  virtual ~KeyGrabber() = default;
  // From now on every press of `accelerator` (GTK accelerator text) calls `pressed`.
  virtual Status grab(const std::string& accelerator, std::function<void()> pressed) = 0;
  virtual void release(const std::string& accelerator) = 0;
};

// The X11 grabber (passive key grabs on the root window). It starts on its first grab, which
// needs the display open.
std::unique_ptr<KeyGrabber> make_x11_key_grabber();

// The table of registered shortcuts. Main thread only; handlers run on the main thread.
class GlobalShortcuts {
 public:
  explicit GlobalShortcuts(std::unique_ptr<KeyGrabber> grabber);
  ~GlobalShortcuts();
  GlobalShortcuts(const GlobalShortcuts&) = delete;
  GlobalShortcuts& operator=(const GlobalShortcuts&) = delete;

  // Called for every press of every registered shortcut, after the shortcut's own handler.
  void on_any_press(ShortcutHandler observer);

  // Fails with the parse fault, when the combination is registered already (under any text),
  // or when the desktop refuses the grab (another program holds it).
  Result<Shortcut> register_shortcut(std::string_view text, ShortcutHandler handler = {});
  // A text that does not parse fails; a shortcut that is not registered is no failure.
  Result<Shortcut> unregister_shortcut(std::string_view text);
  bool is_registered(std::string_view text) const;

 private:
  struct Entry;
  void pressed(std::uint32_t id);

  std::unique_ptr<KeyGrabber> grabber_;
  std::map<std::uint32_t, std::shared_ptr<Entry>> entries_;
  ShortcutHandler observer_;
};

class GlobalShortcutPlugin : public Plugin {
 public:
  // The X11 grabber unless another is given (tests).
  explicit GlobalShortcutPlugin(std::unique_ptr<KeyGrabber> grabber = make_x11_key_grabber());
  std::string_view name() const override { return "global-shortcut"; }
  Status setup(App& app) override;

  // The native side registers its own shortcuts here, with handlers.
  GlobalShortcuts& shortcuts() { return shortcuts_; }

 private:
  GlobalShortcuts shortcuts_;
};

}  // namespace fw
