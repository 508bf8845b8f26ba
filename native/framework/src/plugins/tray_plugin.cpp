#include "fw/plugins/tray_plugin.h"

#include <array>

namespace fw {
namespace {

constexpr std::array<std::string_view, 11> kCommands{"get_by_id",
                                                     "new",
                                                     "remove_by_id",
                                                     "set_icon",
                                                     "set_icon_as_template",
                                                     "set_menu",
                                                     "set_show_menu_on_left_click",
                                                     "set_temp_dir_path",
                                                     "set_title",
                                                     "set_tooltip",
                                                     "set_visible"};

}  // namespace

bool TrayPlugin::handle(App& app, std::string_view command, Call& call) {
  (void)app;
  return handle(command, call);
}

bool TrayPlugin::handle(std::string_view command, Call& call) {
  for (auto known : kCommands) {
    if (known == command) {
      call.reject("not supported on this platform: " + call.command());
      return true;
    }
  }
  return false;
}

}  // namespace fw
