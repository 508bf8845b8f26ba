// Passive key grabs on the X11 root window. Presses arrive through a GDK event filter on the
// main thread. The key is matched by its key code and modifier bits, never by the key symbol the
// press translates to: with Shift held a letter translates to its capital, which a symbol match
// would never find. A key held down fires once: the keyboard's auto-repeat presses that follow
// until its release are swallowed.
#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "fw/log.h"
#include "fw/plugins/global_shortcut_plugin.h"

// Xlib's macros (Status, Bool, None, ...) would clash with our names; only this part sees them.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#undef Status

namespace fw {
namespace {

constexpr const char* kTarget = "fw::global_shortcut";

// Caps Lock and Num Lock must not keep a shortcut from working, so each grab is made with every
// combination of them.
constexpr unsigned kLockVariants[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};
constexpr unsigned kModifierBits =
    ShiftMask | ControlMask | Mod1Mask | Mod3Mask | Mod4Mask | Mod5Mask;

struct Grab {
  int keycode = 0;
  unsigned modifiers = 0;
  std::function<void()> pressed;
};

class X11KeyGrabber final : public KeyGrabber {
 public:
  ~X11KeyGrabber() override {
    // The grabs die with the connection; once the display is gone there is nothing to release.
    if (!display_ || gdk_display_get_default() != display_) return;
    gdk_window_remove_filter(root(), &X11KeyGrabber::filter, this);
    for (const auto& [accelerator, grab] : grabs_) ungrab(*grab);
    XFlush(xdisplay());
  }

  Status grab(const std::string& accelerator, std::function<void()> pressed) override {
    if (!display_) {
      GdkDisplay* display = gdk_display_get_default();
      if (display == nullptr) return fail("no display is open");
      if (!GDK_IS_X11_DISPLAY(display)) return fail("global shortcuts need an X11 display");
      display_ = display;
      // Auto-repeat then sends presses only, no release between them (GDK asks for it too;
      // asking again costs nothing). Servers without it send release-press pairs, which the
      // filter tells apart by their shared time stamp.
      Bool detectable = False;
      XkbSetDetectableAutoRepeat(xdisplay(), True, &detectable);
      gdk_window_add_filter(root(), &X11KeyGrabber::filter, this);
    }
    guint keyval = 0;
    GdkModifierType modifiers{};
    gtk_accelerator_parse(accelerator.c_str(), &keyval, &modifiers);
    if (keyval == 0) return fail("the key is unknown on this desktop");
    const KeyCode keycode = XKeysymToKeycode(xdisplay(), keyval);
    if (keycode == 0) return fail("the key is not on this keyboard");
    // Super and the like are virtual in GDK; the grab needs the real modifier bits.
    gdk_keymap_map_virtual_modifiers(gdk_keymap_get_for_display(display_), &modifiers);

    auto entry = std::make_unique<Grab>();
    entry->keycode = keycode;
    entry->modifiers = static_cast<unsigned>(modifiers) & kModifierBits;
    entry->pressed = std::move(pressed);

    gdk_x11_display_error_trap_push(display_);
    for (const unsigned locks : kLockVariants) {
      XGrabKey(xdisplay(), entry->keycode, entry->modifiers | locks, GDK_WINDOW_XID(root()), False,
               GrabModeAsync, GrabModeAsync);
    }
    if (gdk_x11_display_error_trap_pop(display_) != 0) {
      // BadAccess: another client holds the combination. Drop whatever variants we did get.
      gdk_x11_display_error_trap_push(display_);
      ungrab(*entry);
      gdk_x11_display_error_trap_pop_ignored(display_);
      return fail("already grabbed by another program");
    }
    grabs_[accelerator] = std::move(entry);
    return {};
  }

  void release(const std::string& accelerator) override {
    auto found = grabs_.find(accelerator);
    if (found == grabs_.end()) return;
    gdk_x11_display_error_trap_push(display_);
    ungrab(*found->second);
    gdk_x11_display_error_trap_pop_ignored(display_);
    grabs_.erase(found);
  }

 private:
  Display* xdisplay() const { return GDK_DISPLAY_XDISPLAY(display_); }
  GdkWindow* root() const {
    return gdk_screen_get_root_window(gdk_display_get_default_screen(display_));
  }

  void ungrab(const Grab& grab) {
    for (const unsigned locks : kLockVariants) {
      XUngrabKey(xdisplay(), grab.keycode, grab.modifiers | locks, GDK_WINDOW_XID(root()));
    }
  }

  // A release that the server sends only because the key repeats: the repeated press with the
  // same time stamp is already queued behind it.
  bool repeat_follows(const XKeyEvent& release) {
    Display* display = xdisplay();
    if (XEventsQueued(display, QueuedAfterReading) == 0) return false;
    XEvent next;
    XPeekEvent(display, &next);
    return next.type == KeyPress && next.xkey.keycode == release.keycode &&
           next.xkey.time == release.time;
  }

  static GdkFilterReturn filter(GdkXEvent* native, GdkEvent*, gpointer data) {
    const auto* event = static_cast<XEvent*>(native);
    if (event->type != KeyPress && event->type != KeyRelease) return GDK_FILTER_CONTINUE;
    auto* self = static_cast<X11KeyGrabber*>(data);
    const auto keycode = static_cast<int>(event->xkey.keycode);
    if (event->type == KeyRelease) {
      // Matched by key code alone: the modifiers may be let go first.
      if (!self->held_.contains(keycode)) return GDK_FILTER_CONTINUE;
      if (!self->repeat_follows(event->xkey)) self->held_.erase(keycode);
      return GDK_FILTER_REMOVE;
    }
    const unsigned state = event->xkey.state & kModifierBits;
    // The handler may register or release shortcuts; find the one pressed first.
    std::function<void()> pressed;
    for (const auto& [accelerator, grab] : self->grabs_) {
      if (grab->keycode == static_cast<int>(event->xkey.keycode) && grab->modifiers == state) {
        pressed = grab->pressed;
        break;
      }
    }
    if (!pressed) return GDK_FILTER_CONTINUE;
    // Held since an earlier press: the keyboard repeats it.
    if (!self->held_.insert(keycode).second) return GDK_FILTER_REMOVE;
    try {
      pressed();
    } catch (const std::exception& error) {
      log::error(kTarget, std::string("shortcut handler failed: ") + error.what());
    }
    return GDK_FILTER_REMOVE;
  }

  GdkDisplay* display_ = nullptr;
  std::map<std::string, std::unique_ptr<Grab>> grabs_;
  // Key codes of shortcuts that fired and whose key is not released yet.
  std::set<int> held_;
};

}  // namespace

std::unique_ptr<KeyGrabber> make_x11_key_grabber() {
  return std::make_unique<X11KeyGrabber>();
}

}  // namespace fw
