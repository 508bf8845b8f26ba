#pragma once
// Menus built by pages: an in-memory model of menus and their items, addressed by resource ids.
// Nothing here shows a menu on this desktop, so the commands that would show or attach one
// (popup, application and window menus, icons, accelerators, the default menu) fail with
// "not supported on this platform: " and the command key, never a silent success.
//
// Commands (every item and menu is a resource id, `rid`):
// - `new` {kind, options: {id?, text?, enabled?, checked?, items?}} -> [rid, id]; kind is "Menu",
//   "Submenu", "MenuItem", "Check" or "Predefined" (options.item: "Separator", ...);
//   `items` are created with it, each {kind, ...options} or the rid of an existing item
// - `append` / `prepend` {rid, items}, `insert` {rid, items, position}
// - `remove` {rid, item: rid}, `remove_at` {rid, position} -> [rid, kind, id] of the removed item
//   or null
// - `items` {rid} -> [[rid, kind, id], ...]; `get` {rid, id} -> [rid, kind, id] or null
// - `text` / `set_text` {rid, text}, `is_enabled` / `set_enabled` {rid, enabled},
//   `is_checked` / `set_checked` {rid, checked} (Check items only)
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fw/args.h"
#include "fw/plugin.h"
#include "fw/result.h"

namespace fw {

class MenuModel {
 public:
  enum class Kind { Menu, Submenu, MenuItem, Check, Predefined };

  struct Node {
    Kind kind = Kind::MenuItem;
    std::string id;
    std::string text;
    bool enabled = true;
    bool checked = false;
    std::vector<std::uint64_t> children;  // menus and submenus only
  };

  // Where `add_items` puts the new items of a menu or submenu.
  enum class Place { Start, End, At };
  // A state of an item that pages read and set.
  enum class State { Text, Enabled, Checked };

  // The body of each command: its JSON result, or the error text for the page.
  Result<nlohmann::json> create(const Args& args);
  Result<nlohmann::json> add_items(const Args& args, Place place);
  Result<nlohmann::json> remove(const Args& args);
  Result<nlohmann::json> remove_at(const Args& args);
  Result<nlohmann::json> items(const Args& args);
  Result<nlohmann::json> get(const Args& args);
  Result<nlohmann::json> state(const Args& args, State state);
  Result<nlohmann::json> set_state(const Args& args, State state);

 private:
  const Node* node(std::uint64_t rid) const;
  Result<std::uint64_t> create_node(Kind kind, const nlohmann::json& options);
  Result<std::vector<std::uint64_t>> items_of(const nlohmann::json& list);
  Result<Node*> container(const Args& args);
  Result<Node*> any(const Args& args);
  Result<Node*> stateful(const Args& args, State state);
  nlohmann::json handle_of(std::uint64_t rid) const;

  std::map<std::uint64_t, Node> nodes_;
  std::uint64_t next_rid_ = 1;
  std::uint64_t next_id_ = 1;
};

class MenuPlugin : public Plugin {
 public:
  MenuPlugin();
  std::string_view name() const override { return "menu"; }

 private:
  MenuModel model_;
};

}  // namespace fw
