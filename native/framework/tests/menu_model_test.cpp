/*
 * Drives the menu commands with JSON arguments as a page would send them and checks the answers
 * and error texts. Menus and items are created with `new`, which answers with a resource id and an
 * item id; later commands pass that resource id to read, change or nest them. The state lives in
 * the plugin object, so the calls within one test build on each other. The last test covers
 * commands that are known but not available here, for menus and the tray.
 */
#include <gtest/gtest.h>

#include "fw/plugins/menu_plugin.h"
#include "fw/plugins/tray_plugin.h"
#include "fw/testing/calls.h"

namespace fw {
namespace {

using nlohmann::json;

// The menu commands as pages call them, through the plugin's rows.
class Menus {
 public:
  // For calls that must succeed. A failure is recorded with the command, its arguments and the
  // error, and null is returned so that the test goes on.
  json run(const std::string& command, const json& args) {
    auto result = calls_.call(plugin_, command, args);
    EXPECT_TRUE(result) << command << " " << args.dump() << ": " << (result ? "" : result.error());
    return result ? *result : json();
  }
  // The counterpart of `run`: success is the failure here, and the empty string it then returns
  // will not match an expected error text.
  std::string refused(const std::string& command, const json& args) {
    auto result = calls_.call(plugin_, command, args);
    EXPECT_FALSE(result) << command << " " << args.dump();
    return result ? std::string() : result.error();
  }

 private:
  testing::CallRecorder calls_;
  MenuPlugin plugin_;
};

TEST(MenuCommands, ItemsKeepTheOrderOfAppendPrependAndInsert) {
  Menus model;
  const auto menu = model.run(
      "new", {{"kind", "Menu"},
              {"options", {{"items", {{{"kind", "MenuItem"}, {"id", "b"}, {"text", "B"}}}}}}})[0];
  // The answer of `new` is an array: index 0 is the resource id used to address the item, index 1
  // the item's own id.
  const auto a = model.run("new", {{"kind", "MenuItem"}, {"options", {{"id", "a"}}}});
  EXPECT_EQ(a[1], "a");
  // Items are given either as the resource id of an existing item, as here, or as an inline
  // description that is created on the spot, as in the next two calls. The order goes from b to a
  // b, then a b d, and inserting at position 2 gives a b c d.
  model.run("prepend", {{"rid", menu}, {"items", {a[0]}}});
  model.run("append", {{"rid", menu}, {"items", {{{"kind", "Check"}, {"id", "d"}}}}});
  model.run("insert", {{"rid", menu},
                       {"position", 2},
                       {"items", {{{"kind", "Predefined"}, {"id", "c"}, {"item", "Separator"}}}}});

  const auto items = model.run("items", {{"rid", menu}});
  ASSERT_EQ(items.size(), 4u);
  std::vector<std::string> order;
  // A listed item is an array of resource id, kind and item id, so index 2 holds the id.
  for (const auto& item : items) order.push_back(item[2]);
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(items[2][1], "Predefined");
  EXPECT_EQ(items[3][1], "Check");

  // Removal answers with the removed entry. Taking position 1 removes b and leaves a c d, then a
  // is removed by resource id, leaving c d.
  EXPECT_EQ(model.run("remove_at", {{"rid", menu}, {"position", 1}}), items[1]);
  EXPECT_EQ(model.run("remove", {{"rid", menu}, {"item", a[0]}}), items[0]);
  EXPECT_EQ(model.run("remove", {{"rid", menu}, {"item", a[0]}}), json()) << "removed already";
  // A position past the end answers null here, unlike `insert`, which refuses it.
  EXPECT_EQ(model.run("remove_at", {{"rid", menu}, {"position", 9}}), json());
  EXPECT_EQ(model.run("items", {{"rid", menu}}), json::array({items[2], items[3]}));
}

TEST(MenuCommands, GetFindsAnItemByIdThroughSubmenus) {
  Menus model;
  const auto menu =
      model.run("new", {{"kind", "Menu"},
                        {"options",
                         {{"items",
                           {{{"kind", "Submenu"},
                             {"id", "file"},
                             {"items", {{{"kind", "MenuItem"}, {"id", "open"}}}}}}}}}})[0];
  // "open" sits inside the submenu "file", so looking only at the menu's direct items would miss
  // it. The answer has the same layout as an entry of `items`, and an unknown id gives null
  // instead of an error.
  const auto open = model.run("get", {{"rid", menu}, {"id", "open"}});
  ASSERT_TRUE(open.is_array());
  EXPECT_EQ(open[2], "open");
  EXPECT_EQ(model.run("get", {{"rid", menu}, {"id", "close"}}), json());
}

TEST(MenuCommands, StatesBelongToTheKindsThatHaveThem) {
  Menus model;
  const auto item = model.run("new", {{"kind", "MenuItem"}, {"options", {{"text", "Open"}}}})[0];
  const auto check = model.run("new", {{"kind", "Check"}, {"options", {{"checked", true}}}})[0];
  const auto menu = model.run("new", {{"kind", "Menu"}})[0];

  EXPECT_EQ(model.run("text", {{"rid", item}}), "Open");
  model.run("set_text", {{"rid", item}, {"text", "Open…"}});
  EXPECT_EQ(model.run("text", {{"rid", item}}), "Open…");
  // Nothing was said about the state when the item was made, so this fixes enabled as the default.
  EXPECT_EQ(model.run("is_enabled", {{"rid", item}}), true);
  model.run("set_enabled", {{"rid", item}, {"enabled", false}});
  EXPECT_EQ(model.run("is_enabled", {{"rid", item}}), false);
  EXPECT_EQ(model.run("is_checked", {{"rid", check}}), true);
  model.run("set_checked", {{"rid", check}, {"checked", false}});
  EXPECT_EQ(model.run("is_checked", {{"rid", check}}), false);

  // A command that does not fit the kind is refused by name and kind. The cases after it separate
  // a wrong argument type, a resource id that was not handed out and a missing key, so a page can
  // tell these mistakes apart.
  EXPECT_EQ(model.refused("is_checked", {{"rid", item}}),
            "`is_checked` does not apply to a MenuItem");
  EXPECT_EQ(model.refused("text", {{"rid", menu}}), "`text` does not apply to a Menu");
  EXPECT_EQ(model.refused("set_enabled", {{"rid", item}, {"enabled", "no"}}),
            "invalid args `enabled` for command `set_enabled`: invalid type: string \"no\", "
            "expected a boolean");
  EXPECT_EQ(model.refused("text", {{"rid", 999}}), "no menu or menu item with resource id 999");
  EXPECT_EQ(model.refused("text", json::object()),
            "invalid args `rid` for command `text`: command text missing required key rid");
}

TEST(MenuCommands, StructureFaultsAreRefusedAndChangeNothing) {
  Menus model;
  const auto menu = model.run("new", {{"kind", "Menu"}})[0];
  const auto sub = model.run("new", {{"kind", "Submenu"}})[0];
  const auto inner = model.run("new", {{"kind", "Submenu"}})[0];
  const auto item = model.run("new", {{"kind", "MenuItem"}})[0];
  model.run("append", {{"rid", sub}, {"items", {inner}}});

  // `inner` is already in `sub`, so this would close a loop through one level: sub, inner, sub.
  // The direct case below gives the same text. A loop would leave any walk through the submenus
  // without an end.
  EXPECT_EQ(model.refused("append", {{"rid", inner}, {"items", {sub}}}),
            "a submenu cannot be an item of itself");
  EXPECT_EQ(model.refused("append", {{"rid", sub}, {"items", {sub}}}),
            "a submenu cannot be an item of itself");
  EXPECT_EQ(model.refused("append", {{"rid", sub}, {"items", {menu}}}),
            "a menu cannot be an item of another menu");
  EXPECT_EQ(model.refused("append", {{"rid", item}, {"items", {inner}}}),
            "`append` needs a menu or a submenu");
  // The menu is still empty, so position 1 lies beyond its end.
  EXPECT_EQ(model.refused("insert", {{"rid", menu}, {"position", 1}, {"items", {item}}}),
            "invalid args `position` for command `insert`: out of range");
  EXPECT_EQ(model.refused("append", {{"rid", menu}, {"items", {{{"kind", "Window"}}}}}),
            "an item is neither a resource id nor {kind, ...} of an item kind");
  EXPECT_EQ(model.refused("new", {{"kind", "Window"}}),
            "invalid args `kind` for command `new`: not a menu kind");
  // Even an empty `items` list is refused for a kind that cannot hold items.
  EXPECT_EQ(model.refused("new", {{"kind", "MenuItem"}, {"options", {{"items", json::array()}}}}),
            "only menus and submenus hold items");
  // Both were targets of refused calls above and must still be empty, so a fault may not leave
  // part of a change behind.
  EXPECT_EQ(model.run("items", {{"rid", menu}}), json::array());
  EXPECT_EQ(model.run("items", {{"rid", inner}}), json::array());
}

TEST(MenuAndTrayCommands, WhatThisDesktopCannotDoFailsByName) {
  testing::CallRecorder calls;
  MenuPlugin menu;
  TrayPlugin tray;
  const struct {
    // Points at the plugins declared above, which outlive the table.
    Plugin* plugin;
    std::string command;
    bool known;
  } cases[] = {
      {&menu, "popup", true},
      {&menu, "set_as_app_menu", true},
      {&menu, "set_icon", true},
      {&menu, "set_accelerator", true},
      {&menu, "create_default", true},
      {&menu, "fly", false},
      {&tray, "new", true},
      {&tray, "set_icon", true},
      {&tray, "set_visible", true},
      {&tray, "fly", false},
  };
  for (const auto& c : cases) {
    const auto key = "plugin:" + std::string(c.plugin->name()) + "|" + c.command;
    // The arguments are empty, so a known command has to answer "not supported" before it asks for
    // required keys such as `rid`. An unknown name like "fly" gets a different text, so a page can
    // tell a typing mistake from a missing feature.
    const auto answer = calls.call(*c.plugin, c.command, json::object(), {.window = "tray"});
    ASSERT_FALSE(answer) << key;
    EXPECT_EQ(answer.error(),
              c.known ? "not supported on this platform: " + key : "Command " + key + " not found");
  }
}

}  // namespace
}  // namespace fw
