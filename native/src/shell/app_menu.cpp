/*
 * Builds the menu bar from the bottom up and answers clicks on it. build_menu fills one temporary
 * Items per submenu; each chain ends in submenu(), which gives the finished submenu or the chain's
 * first error, and an error returns before the next submenu is begun. create_menu supplies the
 * product name and version from the application's context and installs the result. The Settings
 * item and menu_event_handler are tied together by kSettingsMenuId alone, so both must keep using
 * the same id.
 */
#include "shell/app_menu.h"

#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

namespace vantorel {
namespace {

using fw::MenuRole;

// Collects the items of one submenu and keeps the first failure.
class Items {
 public:
  explicit Items(const std::string& app_name) : app_name_(app_name) {}

  // Returns the object itself so that calls chain on a temporary, which lives until the whole
  // chain has been evaluated.
  Items& standard(MenuRole role, std::optional<std::string> text = std::nullopt) {
    if (error_.empty()) add(fw::standard_menu_item(role, app_name_, std::move(text)));
    return *this;
  }
  Items& own(std::optional<std::string> id, std::string text, bool enabled,
             std::optional<std::string_view> accelerator) {
    if (error_.empty()) add(fw::menu_item(std::move(id), std::move(text), enabled, accelerator));
    return *this;
  }
  // Ends a chain: it moves the collected items out, so a second call would not find them again.
  fw::Result<fw::AppSubmenu> submenu(std::string title) {
    if (!error_.empty()) return fw::fail(error_);
    return fw::submenu(std::move(title), true, std::move(items_));
  }

 private:
  void add(fw::Result<fw::AppMenuItem> item) {
    if (item) {
      items_.push_back(std::move(*item));
    } else {
      error_ = item.error();
    }
  }

  // A reference, not a copy: the string must outlive the chain, as build_menu's parameter does.
  const std::string& app_name_;
  std::vector<fw::AppMenuItem> items_;
  // Empty means no failure so far. Once set, later items are neither made nor added, so the first
  // message survives.
  std::string error_;
};

}  // namespace

fw::Result<fw::AppMenu> build_menu(const std::string& app_name, const std::string& version) {
  auto file = Items(app_name)
                  .standard(MenuRole::Hide)
                  .standard(MenuRole::HideOthers)
                  .own(kSettingsMenuId, "Settings", true, "CmdOrCtrl+,")
                  .standard(MenuRole::Separator)
                  .own(std::nullopt, "Version : " + version, false, std::nullopt)
                  .standard(MenuRole::Separator)
                  .standard(MenuRole::Quit, "Quit Vantorel")
                  .submenu("File");
  if (!file) return fw::fail(file.error());
  auto edit = Items(app_name)
                  .standard(MenuRole::Undo)
                  .standard(MenuRole::Redo)
                  .standard(MenuRole::Separator)
                  .standard(MenuRole::Cut)
                  .standard(MenuRole::Copy)
                  .standard(MenuRole::Paste)
                  .standard(MenuRole::SelectAll)
                  .submenu("Edit");
  if (!edit) return fw::fail(edit.error());
  auto window = Items(app_name)
                    .standard(MenuRole::Minimize)
                    .standard(MenuRole::Zoom)
                    .standard(MenuRole::Fullscreen)
                    .standard(MenuRole::HideOthers)
                    .standard(MenuRole::CloseWindow)
                    .submenu("Window");
  if (!window) return fw::fail(window.error());
  return fw::menu_bar({std::move(*file), std::move(*edit), std::move(*window)});
}

fw::Status create_menu(fw::App& app) {
  const auto& context = app.context();
  auto menu = build_menu(context.identity.product_name, context.package.version.text);
  if (!menu) return fw::fail(menu.error());
  app.set_menu(std::move(*menu));
  return {};
}

void menu_event_handler(fw::App& app, const fw::MenuEvent& event) {
  if (event.id != kSettingsMenuId) return;
  app.events().emit(kSettingsOpenEvent, nlohmann::json(""));
}

}  // namespace vantorel
