// The menu bar's model: texts, order, the disabled version line and the keys that reach it.
#include <gtest/gtest.h>

#include <set>

#include "shell/app_menu.h"

namespace vantorel {
namespace {

using fw::MenuRole;

TEST(AppMenu, HasTheThreeSubmenusInOrder) {
  auto menu = build_menu("Vantorel", "0.0.319");
  ASSERT_TRUE(menu) << menu.error();
  std::vector<std::vector<std::string>> texts;
  std::vector<std::string> titles;
  for (const auto& sub : menu->submenus) {
    titles.push_back(sub.title);
    EXPECT_TRUE(sub.enabled);
    auto& list = texts.emplace_back();
    for (const auto& item : sub.items) list.push_back(item.text);
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"File", "Edit", "Window"}));
  EXPECT_EQ(texts[0], (std::vector<std::string>{"Hide Vantorel", "Hide Others", "Settings", "",
                                                "Version : 0.0.319", "", "Quit Vantorel"}));
  EXPECT_EQ(texts[1],
            (std::vector<std::string>{"Undo", "Redo", "", "Cut", "Copy", "Paste", "Select All"}));
  EXPECT_EQ(texts[2], (std::vector<std::string>{"Minimize", "Zoom", "Toggle Full Screen",
                                                "Hide Others", "Close Window"}));
}

TEST(AppMenu, OwnItemsAndKeys) {
  auto menu = build_menu("Vantorel", "1.2.3");
  ASSERT_TRUE(menu) << menu.error();
  const auto& file = menu->submenus[0].items;
  const auto& settings = file[2];
  EXPECT_EQ(settings.id, "settings");
  EXPECT_EQ(settings.role, MenuRole::Custom);
  EXPECT_TRUE(settings.enabled);
  EXPECT_EQ(settings.accelerator, "<Control>comma");

  const auto& version = file[4];
  EXPECT_EQ(version.text, "Version : 1.2.3");
  EXPECT_FALSE(version.enabled);
  EXPECT_NE(version.id, "settings");
  EXPECT_TRUE(version.accelerator.empty());

  EXPECT_EQ(file[6].role, MenuRole::Quit);
  EXPECT_EQ(file[6].accelerator, "<Control>q");
  // The web view handles the edit keys; binding them here would take them from the page.
  for (const auto& item : menu->submenus[1].items) EXPECT_TRUE(item.accelerator.empty());

  // Every item has an id of its own, so choosing one never acts as another.
  std::set<std::string> ids;
  std::size_t items = 0;
  for (const auto& sub : menu->submenus) {
    for (const auto& item : sub.items) {
      ids.insert(item.id);
      ++items;
    }
  }
  EXPECT_EQ(ids.size(), items);
  EXPECT_EQ(menu->find("settings"), &settings);
  EXPECT_EQ(menu->find("Settings"), nullptr);
  EXPECT_EQ(menu->find("settings "), nullptr);
}

TEST(AppMenu, AnItemThatCannotBeMadeFailsTheWholeMenu) {
  auto item = fw::menu_item("x", "X", true, "CmdOrCtrl+NoSuchKey");
  EXPECT_FALSE(item);
}

}  // namespace
}  // namespace vantorel
