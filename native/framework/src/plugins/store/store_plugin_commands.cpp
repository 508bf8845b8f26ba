/*
 * Answers a page's store commands by name, turning each call into work on a Store and a reply.
 * `handle` is the entry: it passes `load` and `get_store` to `open`, which gives the window an id
 * for a store, and resolves that id for the other commands. Commands on the map in memory are
 * answered before `handle` returns, while `load`, `save` and `reload` move the call into a task
 * for `run_blocking_` and are answered there. The table of ids per window is shared between these
 * paths and guarded by a mutex. A page therefore needs an id from `load` or `get_store` before any
 * other command can work.
 */
#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "fw/plugins/store_plugin.h"

namespace fw {
namespace {

using nlohmann::json;

// Describes an ill-typed value for an error text. Scalars are shown with their value, such as
// integer `-1`, but arrays and objects only by kind, so a large argument does not end up in the
// message.
std::string describe(const json& value) {
  switch (value.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return fmt::format("boolean `{}`", value.get<bool>());
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return fmt::format("integer `{}`", value.dump());
    case json::value_t::number_float:
      return fmt::format("floating point `{}`", value.dump());
    case json::value_t::string:
      return fmt::format("string {}", value.dump());
    case json::value_t::array:
      return "sequence";
    case json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

// The named arguments of one command, with the texts a page gets for a missing or ill-typed one.
class Args {
 public:
  // Keeps a view and a reference, not copies: both the command text and the call's arguments must
  // outlive this object, so it must not be captured by a task that runs later.
  Args(std::string_view command, const json& args) : command_(command), args_(args) {}

  // Arguments that are no object count as having no members, so a required key is then reported as
  // missing. A key holding null is still found; each reader decides what null means.
  const json* member(std::string_view key) const {
    if (!args_.is_object()) return nullptr;
    auto it = args_.find(key);
    return it == args_.end() ? nullptr : &*it;
  }
  std::string error(std::string_view key, std::string_view cause) const {
    return fmt::format("invalid args `{}` for command `{}`: {}", key, command_, cause);
  }
  std::string missing(std::string_view key) const {
    return error(key, fmt::format("command {} missing required key {}", command_, key));
  }
  // For `rid` given as -1 to `save`, this yields: invalid args `rid` for command `save`: invalid
  // type: integer `-1`, expected a resource id.
  std::string mismatch(std::string_view key, const json& value, std::string_view expected) const {
    return error(key, fmt::format("invalid type: {}, expected {}", describe(value), expected));
  }

  Result<std::string> text(std::string_view key) const {
    const auto* value = member(key);
    if (!value) return fail(missing(key));
    if (!value->is_string()) return fail(mismatch(key, *value, "a string"));
    return value->get<std::string>();
  }
  Result<std::uint64_t> rid() const {
    const auto* value = member("rid");
    if (!value) return fail(missing("rid"));
    // The library keeps signed and unsigned integers as different types, so a non-negative signed
    // value is let through as well. -1 and 3.0 are both refused, which makes the unsigned read
    // below exact.
    if (!value->is_number_unsigned() && !(value->is_number_integer() && *value >= 0)) {
      return fail(mismatch("rid", *value, "a resource id"));
    }
    return value->get<std::uint64_t>();
  }
  // Only absence is an error here: an explicit null is returned as a value, so `set` can store
  // null.
  Result<json> any(std::string_view key) const {
    const auto* value = member(key);
    if (!value) return fail(missing(key));
    return *value;
  }
  // Null counts as absent for the options as a whole and for both members, leaving the defaults of
  // StoreOptions in place.
  Result<StoreOptions> options() const {
    StoreOptions options;
    const auto* given = member("options");
    if (!given || given->is_null()) return options;
    if (!given->is_object()) return fail(mismatch("options", *given, "a map"));
    if (auto autosave = given->find("autoSave"); autosave != given->end()) {
      if (autosave->is_boolean()) {
        // `true` keeps the default delay and `false` removes it.
        if (!autosave->get<bool>()) options.autosave.reset();
      } else if (autosave->is_number_unsigned() ||
                 (autosave->is_number_integer() && *autosave >= 0)) {
        const auto ms = autosave->get<std::uint64_t>();
        // The bound is 2147483647 ms; a delay of 2147483648 is refused rather than shortened.
        if (ms > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
          return fail(error("options", "autoSave delay out of range"));
        }
        options.autosave = std::chrono::milliseconds(static_cast<std::int64_t>(ms));
      } else if (!autosave->is_null()) {
        return fail(error("options", fmt::format("invalid type: {}, expected a boolean or a "
                                                 "delay in milliseconds",
                                                 describe(*autosave))));
      }
    }
    if (auto defaults = given->find("defaults"); defaults != given->end() && !defaults->is_null()) {
      if (!defaults->is_object()) {
        return fail(error("options", fmt::format("invalid type: {}, expected a map of defaults",
                                                 describe(*defaults))));
      }
      options.defaults = *defaults;
    }
    return options;
  }

 private:
  std::string_view command_;
  const json& args_;
};

void answer(Call& call, const Result<json>& result) {
  if (result) {
    call.resolve(*result);
  } else {
    call.reject(result.error());
  }
}

void answer(Call& call, const Status& status) {
  if (status) {
    call.resolve(nullptr);
  } else {
    call.reject(status.error());
  }
}

// The commands that only read or change the map in memory; they answer at once.
Result<json> change_or_read(std::string_view command, const Args& args, Store& store) {
  // Expects a command that `handle` has already found in its list. Whatever matches no branch ends
  // up as `set`, so a name added to that list needs its own branch here.
  if (command == "keys") return json(store.keys());
  if (command == "values") return json(store.values());
  if (command == "length") return json(store.length());
  if (command == "entries") {
    auto list = json::array();
    for (auto& [key, value] : store.entries()) list.push_back(json::array({key, std::move(value)}));
    return list;
  }
  if (command == "clear" || command == "reset") {
    command == "clear" ? store.clear() : store.reset();
    return json();
  }
  // The commands from here on work on one key, so it is read once for them; those above must
  // return earlier, or they would fail for a key they do not take.
  auto key = args.text("key");
  if (!key) return fail(key.error());
  if (command == "has") return json(store.has(*key));
  if (command == "delete") return json(store.remove(*key));
  if (command == "get") {
    // JSON has no "absent": the flag tells an absent key from a stored null.
    auto value = store.get(*key);
    // `has_value` stays true after the content is moved out, so a stored null gives [null, true]
    // and an absent key [null, false].
    return json::array({value ? std::move(*value) : json(), value.has_value()});
  }
  auto value = args.any("value");  // set
  if (!value) return fail(value.error());
  store.set(std::move(*key), std::move(*value));
  return json();
}

}  // namespace

namespace fs = std::filesystem;

Result<fs::path> resolve_store_path(const fs::path& base, std::string_view name) {
  const fs::path given(name);
  bool climbs = false;
  // Each component is compared as a whole: `a/../b.json` is refused although it would stay below
  // the base, while `..b.json` is an ordinary name.
  for (const auto& part : given) climbs = climbs || part == "..";
  if (name.empty() || given.is_absolute() || climbs || !given.has_filename()) {
    return fail(
        fmt::format("store path must be a file path below the application data folder: {}", name));
  }
  // Joining with an absolute path would replace the base, which is why such names were turned away
  // above.
  return base / given;
}

StoreResources::StoreResources(fs::path base, Runner run_blocking)
    : base_(std::move(base)), run_blocking_(std::move(run_blocking)) {}

// May run inside a `run_blocking_` task as well as directly from `get_store`, so the search and
// the insertion happen under one lock; otherwise two calls could give the same store two ids.
std::uint64_t StoreResources::add(const std::string& window, std::shared_ptr<Store> store) {
  std::lock_guard lock(mutex_);
  auto& ids = by_window_[window];
  // A window that opens the same store again keeps its id, so reloads of a page do not pile up.
  for (const auto& [rid, held] : ids) {
    if (held == store) return rid;
  }
  const auto rid = next_rid_++;
  ids.emplace(rid, std::move(store));
  return rid;
}

// Null means that this window holds no such id, even if another window does.
std::shared_ptr<Store> StoreResources::store_of(const std::string& window,
                                                std::uint64_t rid) const {
  std::lock_guard lock(mutex_);
  auto ids = by_window_.find(window);
  if (ids == by_window_.end()) return nullptr;
  auto it = ids->second.find(rid);
  return it == ids->second.end() ? nullptr : it->second;
}

// Returns false only for a command it does not know, leaving the call unanswered for the caller.
// True means the call has been answered or handed to a task that will answer it, so the caller
// must not answer it again.
bool StoreResources::handle(std::string_view command, Call& call) {
  const Args args(command, call.args());
  if (command == "load" || command == "get_store") {
    open(command, call);
    return true;
  }
  static constexpr std::string_view kKnown[] = {"clear", "delete", "entries", "get",
                                                "has",   "keys",   "length",  "reload",
                                                "reset", "save",   "set",     "values"};
  if (std::find(std::begin(kKnown), std::end(kKnown), command) == std::end(kKnown)) return false;

  // Gathers both ways to fail, a bad `rid` argument and an id unknown to this window, into one
  // result, so there is a single place that rejects.
  auto store = [&]() -> Result<std::shared_ptr<Store>> {
    auto rid = args.rid();
    if (!rid) return fail(rid.error());
    auto found = store_of(call.window_label(), *rid);
    if (!found) return fail(fmt::format("resource id {} is invalid", *rid));
    return found;
  }();
  if (!store) {
    call.reject(store.error());
  } else if (command == "save" || command == "reload") {
    // `command` lives only as long as this call of handle(); the task runs later.
    run_blocking_(
        [call = std::move(call), store = std::move(*store), save = command == "save"]() mutable {
          // The task owns the call and a share of the store, so both last until the reply. `args`
          // refers to the call's arguments and must not be used once the call has been moved.
          answer(call, save ? store->save() : store->reload());
        });
  } else {
    answer(call, change_or_read(command, args, **store));
  }
  return true;
}

void StoreResources::open(std::string_view command, Call& call) {
  const Args args(command, call.args());
  auto name = args.text("path");
  if (!name) return call.reject(name.error());
  auto file = resolve_store_path(base_, *name);
  if (!file) return call.reject(file.error());
  if (command == "get_store") {
    auto store = Store::find(*file);
    return call.resolve(store ? json(add(call.window_label(), std::move(store))) : json());
  }
  // Read before the call is moved into the task, because `args` looks into the call's arguments.
  // Bad options thus reject at once, without starting any blocking work.
  auto options = args.options();
  if (!options) return call.reject(options.error());
  // The first opening of a file reads it from disk.
  run_blocking_([self = shared_from_this(), call = std::move(call), file = std::move(*file),
                 options = std::move(*options)]() mutable {
    // `self` keeps the id table alive until the task is done, which requires this object to be
    // owned by a shared pointer. The id is added only after a successful open.
    auto store = Store::open(file, std::move(options));
    if (!store) return call.reject(store.error());
    call.resolve(self->add(call.window_label(), std::move(*store)));
  });
}

}  // namespace fw
