/*
 * Builds the menu bar as plain data, without touching GTK. Items come from standard_menu_item or
 * menu_item, submenu groups them and menu_bar wraps the groups into the AppMenu that App::set_menu
 * takes. Both item builders leave the accelerator as text for gtk_accelerator_parse: one copies it
 * from a table, the other converts a shortcut text. When a key is pressed, App::choose_menu_item
 * uses find to get from the id back to the item.
 */
#include "fw/app_menu.h"

#include <fmt/format.h>

#include <array>
#include <atomic>
#include <utility>

#include "fw/plugins/shortcut.h"

namespace fw {
namespace {

// An empty accelerator means no key: attach_menu_accelerators skips such items.
struct StandardItem {
  MenuRole role;
  std::string_view text;  // "{}" stands for the application's name
  std::string_view accelerator;
};

// The desktop's conventions for the keys; Hide and Hide Others have none, since no desktop here
// hides applications, and the edit keys belong to the web view.
constexpr std::array kStandardItems = {
    StandardItem{MenuRole::Separator, "", ""},
    StandardItem{MenuRole::Hide, "Hide {}", ""},
    StandardItem{MenuRole::HideOthers, "Hide Others", ""},
    StandardItem{MenuRole::Quit, "Quit {}", "<Control>q"},
    StandardItem{MenuRole::Undo, "Undo", ""},
    StandardItem{MenuRole::Redo, "Redo", ""},
    StandardItem{MenuRole::Cut, "Cut", ""},
    StandardItem{MenuRole::Copy, "Copy", ""},
    StandardItem{MenuRole::Paste, "Paste", ""},
    StandardItem{MenuRole::SelectAll, "Select All", ""},
    StandardItem{MenuRole::Minimize, "Minimize", "<Control>m"},
    StandardItem{MenuRole::Zoom, "Zoom", ""},
    StandardItem{MenuRole::Fullscreen, "Toggle Full Screen", "F11"},
    StandardItem{MenuRole::CloseWindow, "Close Window", "<Control>w"},
};

// The counter is shared by the whole process and atomic, so no two generated ids are equal, even
// across threads.
std::string generated_id() {
  static std::atomic<unsigned> next{1};
  return fmt::format("fw-menu-item-{}", next++);
}

// Shortcut texts name punctuation by the character; the parser knows the key codes.
std::string with_key_code(std::string_view text) {
  static constexpr std::array<std::pair<char, std::string_view>, 8> kPunctuation = {{
      {',', "Comma"},
      {'.', "Period"},
      {'-', "Minus"},
      {'=', "Equal"},
      {';', "Semicolon"},
      {'/', "Slash"},
      {'[', "BracketLeft"},
      {']', "BracketRight"},
  }};
  // back() on an empty view is undefined, so this check must come first.
  if (text.empty()) return {};
  const char last = text.back();
  for (const auto& [character, code] : kPunctuation) {
    // Only the last character is replaced: "Ctrl+," becomes "Ctrl+Comma", while "Ctrl+S" passes
    // unchanged.
    if (last == character) return fmt::format("{}{}", text.substr(0, text.size() - 1), code);
  }
  return std::string(text);
}

}  // namespace

// The pointer leads into this menu's own vectors, so replacing the menu invalidates it. With
// duplicate ids the first item wins.
const AppMenuItem* AppMenu::find(std::string_view id) const {
  for (const auto& sub : submenus) {
    for (const auto& item : sub.items) {
      if (item.role != MenuRole::Separator && item.id == id) return &item;
    }
  }
  return nullptr;
}

Result<AppMenuItem> standard_menu_item(MenuRole role, std::string_view app_name,
                                       std::optional<std::string> text) {
  for (const auto& standard : kStandardItems) {
    if (standard.role != role) continue;
    AppMenuItem item;
    item.role = role;
    item.id = generated_id();
    // A caller's text is used as it is, with no "{}" filled in. Otherwise "Quit {}" with the name
    // Notes gives "Quit Notes"; patterns without "{}" ignore the name.
    item.text = text ? std::move(*text) : fmt::format(fmt::runtime(standard.text), app_name);
    item.accelerator = std::string(standard.accelerator);
    return item;
  }
  // Reached for roles without a table row, such as Custom.
  return fail("a standard menu item needs a standard role");
}

Result<AppMenuItem> menu_item(std::optional<std::string> id, std::string text, bool enabled,
                              std::optional<std::string_view> accelerator) {
  AppMenuItem item;
  item.id = id ? std::move(*id) : generated_id();
  item.text = std::move(text);
  item.enabled = enabled;
  if (accelerator) {
    auto shortcut = parse_shortcut(with_key_code(*accelerator));
    // The text has already been moved into the item, so the message reads it from there.
    if (!shortcut) return fail(fmt::format("menu item `{}`: {}", item.text, shortcut.error()));
    item.accelerator = shortcut->accelerator();
  }
  return item;
}

Result<AppSubmenu> submenu(std::string title, bool enabled, std::vector<AppMenuItem> items) {
  if (title.empty()) return fail("a submenu needs a title");
  return AppSubmenu{std::move(title), enabled, std::move(items)};
}

Result<AppMenu> menu_bar(std::vector<AppSubmenu> submenus) {
  return AppMenu{std::move(submenus)};
}

}  // namespace fw
