#pragma once
// The application's menu bar as a model. This desktop has no global menu bar, so the model is
// not drawn: its items act through keyboard accelerators on the application's windows while the
// application runs under the regular activation policy, and through App::choose_menu_item.
//
// Standard items act by themselves (quit, close the window, ...). Items of the program's own
// produce a MenuEvent with their id for the listeners added with App::on_menu_event.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fw/result.h"

namespace fw {

enum class MenuRole {
  Custom,
  Separator,
  Hide,
  HideOthers,
  Quit,
  Undo,
  Redo,
  Cut,
  Copy,
  Paste,
  SelectAll,
  Minimize,
  Zoom,
  Fullscreen,
  CloseWindow,
};

struct AppMenuItem {
  MenuRole role = MenuRole::Custom;
  std::string id;  // the program's own id, or one the framework made up
  std::string text;
  bool enabled = true;
  // GTK accelerator text ("<Control>comma"); empty when the item has none on this desktop.
  std::string accelerator;
};

struct AppSubmenu {
  std::string title;
  bool enabled = true;
  std::vector<AppMenuItem> items;
};

struct AppMenu {
  std::vector<AppSubmenu> submenus;
  // The item with this id, also a disabled one; null when there is none.
  const AppMenuItem* find(std::string_view id) const;
};

struct MenuEvent {
  std::string id;
};

// Creation of each piece; `app_name` names the application in the texts of Hide and Quit.
// Standard items take the desktop's text and accelerator unless `text` is given. The edit items
// carry no accelerator: the web view handles those keys itself.
Result<AppMenuItem> standard_menu_item(MenuRole role, std::string_view app_name,
                                       std::optional<std::string> text = std::nullopt);
// `accelerator` is a shortcut text ("CmdOrCtrl+,"); one that does not parse fails.
Result<AppMenuItem> menu_item(std::optional<std::string> id, std::string text, bool enabled,
                              std::optional<std::string_view> accelerator);
Result<AppSubmenu> submenu(std::string title, bool enabled, std::vector<AppMenuItem> items);
Result<AppMenu> menu_bar(std::vector<AppSubmenu> submenus);

}  // namespace fw
