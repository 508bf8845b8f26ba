// The page-built menus as data: creation, order of items, and the item states.
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <functional>

#include "fw/plugins/menu_plugin.h"

namespace fw {
namespace {

// A whole number of zero or more, whichever way the JSON value holds it.
bool is_count(const nlohmann::json& value) {
  // The JSON library can hold 5 as signed or unsigned depending on how the value was made, so both
  // are accepted. -1 and 1.0 are refused.
  return value.is_number_unsigned() ||
         (value.is_number_integer() && value.get<std::int64_t>() >= 0);
}

using Kind = MenuModel::Kind;
using json = nlohmann::json;

// Read in both directions, by `kind_name` and `kind_of`, so a kind goes out to the page under the
// same word it comes in with.
constexpr std::array<std::pair<Kind, std::string_view>, 5> kKinds{{
    {Kind::Menu, "Menu"},
    {Kind::Submenu, "Submenu"},
    {Kind::MenuItem, "MenuItem"},
    {Kind::Check, "Check"},
    {Kind::Predefined, "Predefined"},
}};

std::string_view kind_name(Kind kind) {
  for (const auto& [value, name] : kKinds) {
    if (value == kind) return name;
  }
  return "MenuItem";
}

// The match is exact and case-sensitive: "Menu" is a kind, "menu" is not.
std::optional<Kind> kind_of(const json& value) {
  if (!value.is_string()) return std::nullopt;
  for (const auto& [kind, name] : kKinds) {
    if (name == value.get_ref<const std::string&>()) return kind;
  }
  return std::nullopt;
}

bool holds_items(Kind kind) {
  return kind == Kind::Menu || kind == Kind::Submenu;
}

// An explicit null counts as a missing member, so callers fall back to their defaults for both.
const json* member(const json& object, const char* name) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(name);
  return found == object.end() || found->is_null() ? nullptr : &*found;
}

}  // namespace

const MenuModel::Node* MenuModel::node(std::uint64_t rid) const {
  auto found = nodes_.find(rid);
  return found == nodes_.end() ? nullptr : &found->second;
}

// `at` throws for an unknown id, so this is only for ids taken from a child list. Those stay known
// after a removal, because `remove` and `remove_at` detach an item but leave its node in `nodes_`.
json MenuModel::handle_of(std::uint64_t rid) const {
  const auto& node = nodes_.at(rid);
  return json::array({rid, kind_name(node.kind), node.id});
}

// Builds the node locally and stores it only once every option has passed its check, so a refused
// node never gets a resource id. Calls `items_of` for nested items, which calls back here for each
// one described inline.
Result<std::uint64_t> MenuModel::create_node(Kind kind, const json& options) {
  if (!options.is_null() && !options.is_object()) return fail("menu options are not an object");
  Node node;
  node.kind = kind;
  if (const auto* id = member(options, "id")) {
    if (!id->is_string()) return fail("a menu id is not a text");
    node.id = id->get<std::string>();
  } else {
    // Generated ids come from a counter separate from the resource ids. An id given by the page is
    // not compared with those in use, so two items may share one.
    node.id = fmt::format("{}", next_id_++);
  }
  if (const auto* text = member(options, "text")) {
    if (!text->is_string()) return fail("a menu text is not a text");
    node.text = text->get<std::string>();
  }
  if (const auto* enabled = member(options, "enabled")) {
    if (!enabled->is_boolean()) return fail("`enabled` is not a boolean");
    node.enabled = enabled->get<bool>();
  }
  if (const auto* checked = member(options, "checked")) {
    if (!checked->is_boolean()) return fail("`checked` is not a boolean");
    node.checked = checked->get<bool>();
  }
  if (kind == Kind::Predefined) {
    const auto* item = member(options, "item");
    if (!item || !item->is_string()) return fail("a predefined item needs its `item` name");
    // A predefined item without a text of its own shows its item name: {item: "Copy"} gets the
    // text "Copy".
    if (node.text.empty()) node.text = item->get<std::string>();
  }
  if (const auto* items = member(options, "items")) {
    if (!holds_items(kind)) return fail("only menus and submenus hold items");
    auto children = items_of(*items);
    if (!children) return fail(children.error());
    node.children = std::move(*children);
  }
  // Nested items were stored first and so have the lower numbers: with the counter at 7, a submenu
  // with two new items gives them 7 and 8 and takes 9 itself.
  const auto rid = next_rid_++;
  nodes_.emplace(rid, std::move(node));
  return rid;
}

// Turns a page's list into resource ids in the same order. An entry is either the id of an
// existing item or an object describing a new one, and both forms may be mixed.
Result<std::vector<std::uint64_t>> MenuModel::items_of(const json& list) {
  if (!list.is_array()) return fail("`items` is not an array");
  std::vector<std::uint64_t> rids;
  for (const auto& item : list) {
    if (is_count(item)) {
      const auto rid = item.get<std::uint64_t>();
      const auto* known = node(rid);
      if (!known) return fail(fmt::format("no menu item with resource id {}", rid));
      if (known->kind == Kind::Menu) return fail("a menu cannot be an item of another menu");
      rids.push_back(rid);
      continue;
    }
    // `value` throws on anything but an object, hence the test before it. A number that is not a
    // count ends up here as well and is refused.
    const auto kind = kind_of(item.is_object() ? item.value("kind", json()) : json());
    if (!kind || *kind == Kind::Menu) {
      return fail("an item is neither a resource id nor {kind, ...} of an item kind");
    }
    // The entry doubles as the options object, so `id`, `text` and the rest stand beside `kind`.
    auto created = create_node(*kind, item);
    if (!created) return fail(created.error());
    rids.push_back(*created);
  }
  return rids;
}

// The pointer leads into `nodes_`, so changes made through it are changes to the model.
Result<MenuModel::Node*> MenuModel::any(const Args& args) {
  const auto rid = FW_TRY(args.get<ResourceId>("rid")).value;
  auto found = nodes_.find(rid);
  if (found == nodes_.end()) {
    return fail(fmt::format("no menu or menu item with resource id {}", rid));
  }
  return &found->second;
}

Result<MenuModel::Node*> MenuModel::container(const Args& args) {
  auto* target = FW_TRY(any(args));
  if (!holds_items(target->kind)) {
    return fail(fmt::format("`{}` needs a menu or a submenu", args.command()));
  }
  return target;
}

// Which state applies to which kind: text to everything but a menu, enabled to neither menus nor
// predefined items, checked to check items alone.
Result<MenuModel::Node*> MenuModel::stateful(const Args& args, State state) {
  auto* item = FW_TRY(any(args));
  if (item->kind == Kind::Menu || (state == State::Checked && item->kind != Kind::Check) ||
      (state == State::Enabled && item->kind == Kind::Predefined)) {
    return fail(fmt::format("`{}` does not apply to a {}", args.command(), kind_name(item->kind)));
  }
  return item;
}

// Answers [rid, id], so the page learns the id even when it was generated here.
Result<json> MenuModel::create(const Args& args) {
  const auto kind = kind_of(FW_TRY(args.get<json>("kind")));
  if (!kind) return fail(args.invalid("kind", "not a menu kind"));
  const auto options = FW_TRY(args.get_or<json>("options", nullptr));
  const auto rid = FW_TRY(create_node(*kind, options));
  return json::array({rid, nodes_.at(rid).id});
}

// Puts the listed items into a container as one block, in list order. All checks come before the
// insertion, so a refused call leaves the child list as it was.
Result<json> MenuModel::add_items(const Args& args, Place place) {
  auto* target = FW_TRY(container(args));
  const auto list = FW_TRY(args.get<json>("items"));
  std::size_t position = place == Place::Start ? 0 : target->children.size();
  if (place == Place::At) {
    const auto at = FW_TRY(args.get<std::size_t>("position"));
    // The position just past the last item is allowed: with three children 0 to 3 are accepted and
    // 4 is refused.
    if (at > position) return fail(args.invalid("position", "out of range"));
    position = at;
  }
  const auto self = FW_TRY(args.get<ResourceId>("rid")).value;
  // May add nodes but does not touch the target's child list, so `position` still holds
  // afterwards.
  auto items = FW_TRY(items_of(list));
  // A submenu may not end up inside itself, however deep.
  std::function<bool(std::uint64_t)> reaches = [&](std::uint64_t rid) {
    if (rid == self) return true;
    const auto& children = nodes_.at(rid).children;
    return std::any_of(children.begin(), children.end(), reaches);
  };
  // Say submenu 4 holds submenu 5 and the page adds 4 to 5: the walk from 4 meets 5, the target,
  // and the call is refused. Without this the recursive walks here and in `get` could run without
  // end.
  if (std::any_of(items.begin(), items.end(), reaches)) {
    return fail("a submenu cannot be an item of itself");
  }
  // Nodes of a std::map stay where they are while items are created.
  auto& children = target->children;
  children.insert(children.begin() + static_cast<std::ptrdiff_t>(position), items.begin(),
                  items.end());
  return json();
}

// Detaches the first occurrence only; an item listed twice keeps its second place. An item that is
// not in the list gives null, not an error.
Result<json> MenuModel::remove(const Args& args) {
  auto& children = FW_TRY(container(args))->children;
  const auto item = FW_TRY(args.get<ResourceId>("item")).value;
  const auto it = std::find(children.begin(), children.end(), item);
  if (it == children.end()) return json();
  children.erase(it);
  return handle_of(item);
}

Result<json> MenuModel::remove_at(const Args& args) {
  auto& children = FW_TRY(container(args))->children;
  const auto at = FW_TRY(args.get<std::size_t>("position"));
  // Unlike an insertion, a position past the end is answered with null, and so is every position
  // in an empty menu.
  if (at >= children.size()) return json();
  // Copied before the erase, which moves the following ids up into this place.
  const auto removed = children[at];
  children.erase(children.begin() + static_cast<std::ptrdiff_t>(at));
  return handle_of(removed);
}

Result<json> MenuModel::items(const Args& args) {
  json list = json::array();
  for (auto rid : FW_TRY(container(args))->children) list.push_back(handle_of(rid));
  return list;
}

Result<json> MenuModel::get(const Args& args) {
  const auto* target = FW_TRY(container(args));
  const auto id = FW_TRY(args.get<std::string>("id"));
  // Depth first, in menu order, through submenus.
  std::function<std::optional<std::uint64_t>(const Node&)> find =
      [&](const Node& menu) -> std::optional<std::uint64_t> {
    for (auto rid : menu.children) {
      const auto& child = nodes_.at(rid);
      // An item is compared before its own children are searched, and the first match wins where
      // ids repeat. The id of the starting menu itself is not compared.
      if (child.id == id) return rid;
      if (auto deeper = find(child)) return deeper;
    }
    return std::nullopt;
  };
  auto found = find(*target);
  return found ? handle_of(*found) : json();
}

Result<json> MenuModel::state(const Args& args, State state) {
  const auto& item = *FW_TRY(stateful(args, state));
  switch (state) {
    case State::Text:
      return json(item.text);
    case State::Enabled:
      return json(item.enabled);
    case State::Checked:
      return json(item.checked);
  }
  // Reached only for a value outside the three states; the switch returns for each of them.
  return json();
}

// `stateful` has already refused kinds without this state, so only the type of the new value is
// left to check. A wrong type returns before the assignment and keeps the old value.
Result<json> MenuModel::set_state(const Args& args, State state) {
  auto& item = *FW_TRY(stateful(args, state));
  switch (state) {
    case State::Text:
      item.text = FW_TRY(args.get<std::string>("text"));
      break;
    case State::Enabled:
      item.enabled = FW_TRY(args.get<bool>("enabled"));
      break;
    case State::Checked:
      item.checked = FW_TRY(args.get<bool>("checked"));
      break;
  }
  return json();
}

}  // namespace fw
