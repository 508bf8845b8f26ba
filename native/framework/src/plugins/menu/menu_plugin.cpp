#include "fw/plugins/menu_plugin.h"

namespace fw {

MenuPlugin::MenuPlugin() {
  for (const char* name :
       {"new", "append", "prepend", "insert", "remove", "remove_at", "items", "get", "text",
        "set_text", "is_enabled", "set_enabled", "is_checked", "set_checked"}) {
    commands_.add(name, Thread::Main, [this](const Call& call) { return model_.run(Args(call)); });
  }
  // Commands that show a menu or attach it, icon and shortcut included, to something this
  // desktop does not offer.
  for (const char* name :
       {"create_default", "popup", "set_as_app_menu", "set_as_help_menu_for_nsapp",
        "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_icon", "set_accelerator"}) {
    commands_.add_unsupported(name);
  }
}

}  // namespace fw
