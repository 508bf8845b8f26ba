// Key grabs on the X11 display through keybinder. Presses arrive from GDK's event filter on
// the main thread.
#include <gtk/gtk.h>
#include <keybinder.h>

#include <map>
#include <memory>

#include "fw/log.h"
#include "fw/plugins/global_shortcut_plugin.h"

namespace fw {
namespace {

constexpr const char* kTarget = "fw::global_shortcut";

class X11KeyGrabber final : public KeyGrabber {
 public:
  ~X11KeyGrabber() override {
    // The grabs die with the connection; once the display is gone there is nothing to release.
    if (gdk_display_get_default() == nullptr) return;
    for (auto& [accelerator, pressed] : grabs_) keybinder_unbind(accelerator.c_str(), &trampoline);
  }

  Status grab(const std::string& accelerator, std::function<void()> pressed) override {
    if (!started_) {
      if (gdk_display_get_default() == nullptr) return fail("no display is open");
      if (!keybinder_supported()) return fail("global shortcuts need an X11 display");
      keybinder_init();
      started_ = true;
    }
    guint keyval = 0;
    GdkModifierType modifiers{};
    gtk_accelerator_parse(accelerator.c_str(), &keyval, &modifiers);
    if (keyval == 0) return fail("the key is unknown on this desktop");
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    const bool on_keyboard =
        gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()),
                                          keyval, &keys, &count) &&
        count > 0;
    g_free(keys);
    if (!on_keyboard) return fail("the key is not on this keyboard");

    auto slot = std::make_unique<std::function<void()>>(std::move(pressed));
    if (!keybinder_bind(accelerator.c_str(), &trampoline, slot.get())) {
      // keybinder gives no cause; with a known key on the keyboard it is another client's grab.
      return fail("already grabbed by another program");
    }
    grabs_[accelerator] = std::move(slot);
    return {};
  }

  void release(const std::string& accelerator) override {
    auto found = grabs_.find(accelerator);
    if (found == grabs_.end()) return;
    keybinder_unbind(accelerator.c_str(), &trampoline);
    grabs_.erase(found);
  }

 private:
  static void trampoline(const char* keystring, void* data) {
    (void)keystring;
    try {
      (*static_cast<std::function<void()>*>(data))();
    } catch (const std::exception& error) {
      log::error(kTarget, std::string("shortcut handler failed: ") + error.what());
    }
  }

  bool started_ = false;
  std::map<std::string, std::unique_ptr<std::function<void()>>> grabs_;
};

}  // namespace

std::unique_ptr<KeyGrabber> make_x11_key_grabber() {
  return std::make_unique<X11KeyGrabber>();
}

}  // namespace fw
