#include "fw/plugins/menu_plugin.h"

#include <array>

namespace fw {
namespace {

constexpr std::array<std::string_view, 14> kModelCommands{
    "new", "append", "prepend",  "insert",     "remove",      "remove_at",  "items",
    "get", "text",   "set_text", "is_enabled", "set_enabled", "is_checked", "set_checked"};

// Commands that show a menu or attach it, icon and shortcut included, to something this
// desktop does not offer.
constexpr std::array<std::string_view, 8> kUnsupported{
    "create_default",     "popup",
    "set_as_app_menu",    "set_as_help_menu_for_nsapp",
    "set_as_window_menu", "set_as_windows_menu_for_nsapp",
    "set_icon",           "set_accelerator"};

template <std::size_t N>
bool one_of(const std::array<std::string_view, N>& list, std::string_view command) {
  for (auto name : list) {
    if (name == command) return true;
  }
  return false;
}

}  // namespace

bool MenuPlugin::handle(App& app, std::string_view command, Call& call) {
  (void)app;
  return handle(command, call);
}

bool MenuPlugin::handle(std::string_view command, Call& call) {
  if (one_of(kUnsupported, command)) {
    call.reject("not supported on this platform: " + call.command());
    return true;
  }
  if (!one_of(kModelCommands, command)) return false;
  auto result = model_.run(command, call.args());
  if (result) {
    call.resolve(std::move(*result));
  } else {
    call.reject(result.error());
  }
  return true;
}

}  // namespace fw
