/*
 * Constructing the plugin registers each listed command name through add_unsupported, so none of
 * them gets a working implementation here.
 */
#include "fw/plugins/tray_plugin.h"

namespace fw {

TrayPlugin::TrayPlugin() {
  for (const char* name : {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
                           "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path",
                           "set_title", "set_tooltip", "set_visible"}) {
    commands_.add_unsupported(name);
  }
}

}  // namespace fw
