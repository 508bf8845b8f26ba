// The store plugin: stores opened by path below the application-data folder, named by resource
// ids per window.
#include "fw/plugins/store_plugin.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "fw/app.h"

namespace fw {
namespace {

using nlohmann::json;

// Starts from a default StoreOptions and overrides only what the page gave, so an absent
// `autoSave` or `defaults` keeps the value the struct starts with. A value of the wrong kind fails
// the whole call.
Result<StoreOptions> store_options(const Args& args) {
  StoreOptions options;
  const auto given = FW_TRY(args.object("options"));
  if (const auto* autosave = given.present("autoSave")) {
    if (autosave->is_boolean()) {
      // `true` changes nothing and so keeps the default; `false` empties the optional. A number
      // sets the delay itself: 250 becomes 250 ms, and 0 becomes a delay of zero, which is not the
      // same as `false`.
      if (!autosave->get<bool>()) options.autosave.reset();
    } else if (autosave->is_number_unsigned() ||
               (autosave->is_number_integer() && *autosave >= 0)) {
      const auto ms = autosave->get<std::uint64_t>();
      // Compared while still unsigned: the largest accepted delay is 2147483647 ms, about 24.8
      // days, so the cast to a signed count below cannot turn negative.
      if (ms > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
        return fail(args.invalid("options", "autoSave delay out of range"));
      }
      options.autosave = std::chrono::milliseconds(static_cast<std::int64_t>(ms));
    } else {
      return fail(args.mismatch("options", *autosave, "a boolean or a delay in milliseconds"));
    }
  }
  if (const auto* defaults = given.present("defaults")) {
    if (!defaults->is_object())
      return fail(args.mismatch("options", *defaults, "a map of defaults"));
    options.defaults = *defaults;
  }
  return options;
}

}  // namespace

namespace fs = std::filesystem;

// Works on the text of the path alone, so the file need not exist yet. `a/b.json` is joined to the
// base; an empty name, `/x.json`, `a/../b.json` and `a/` are refused. An absolute path has to be
// caught here because `base / given` would drop the base.
Result<fs::path> resolve_store_path(const fs::path& base, std::string_view name) {
  const fs::path given(name);
  bool climbs = false;
  // Compares whole components: a name such as `..data` passes, while `..` is refused anywhere in
  // the path, even where it would cancel out.
  for (const auto& part : given) climbs = climbs || part == "..";
  if (name.empty() || given.is_absolute() || climbs || !given.has_filename()) {
    return fail(
        fmt::format("store path must be a file path below the application data folder: {}", name));
  }
  return base / given;
}

// One window asking twice with the same store object gets the same id. The lock is needed because
// `load` comes here on a worker thread while `get_store` comes on the main thread.
std::uint64_t StoreResources::add(const std::string& window, std::shared_ptr<Store> store) {
  std::lock_guard lock(mutex_);
  auto& ids = by_window_[window];
  for (const auto& [rid, held] : ids) {
    if (held == store) return rid;
  }
  // The counter is shared by all windows, so an id given to one window is not given again to
  // another.
  const auto rid = next_rid_++;
  ids.emplace(rid, std::move(store));
  return rid;
}

// Looks only in the asking window's table, so another window's id is as unknown as one never
// given. The returned shared pointer keeps the store alive after the lock is released.
std::shared_ptr<Store> StoreResources::store_of(const std::string& window,
                                                std::uint64_t rid) const {
  std::lock_guard lock(mutex_);
  auto ids = by_window_.find(window);
  if (ids == by_window_.end()) return nullptr;
  auto it = ids->second.find(rid);
  return it == ids->second.end() ? nullptr : it->second;
}

Result<std::shared_ptr<Store>> StorePlugin::store_for(const Call& call) const {
  const auto rid = FW_TRY(Args(call).get<ResourceId>("rid")).value;
  auto found = resources_.store_of(call.window_label(), rid);
  if (!found) return fail(fmt::format("resource id {} is invalid", rid));
  return found;
}

StorePlugin::StorePlugin() {
  // A command on one store: the rest of the arguments and the store itself.
  const auto on_store = [this](auto body) {
    // Resolves `rid` before the body runs, so a bad id ends the call with an error and the body
    // needs no null check. The shared pointer stays in this frame, which keeps the reference
    // handed to the body valid.
    return [this, body](const Call& call) -> Result<json> {
      auto store = FW_TRY(store_for(call));
      return body(Args(call), *store);
    };
  };
  commands_
      // The first opening of a file reads it from disk.
      .add("load", Thread::Worker,
           [this](const Call& call) -> Result<json> {
             const Args args(call);
             const auto file =
                 FW_TRY(resolve_store_path(base_, FW_TRY(args.get<std::string>("path"))));
             auto options = FW_TRY(store_options(args));
             // The id is added only after the open succeeded, so a failed load leaves no entry in
             // the window's table.
             auto store = FW_TRY(Store::open(file, std::move(options)));
             return resources_.add(call.window_label(), std::move(store));
           })
      .add("get_store", Thread::Main,
           [this](const Call& call) -> Result<json> {
             const auto file =
                 FW_TRY(resolve_store_path(base_, FW_TRY(Args(call).get<std::string>("path"))));
             // Answers null when no store is found for the file; unlike `load`, this command does
             // not go on to open one.
             auto store = Store::find(file);
             return store ? json(resources_.add(call.window_label(), std::move(store))) : json();
           })
      .add("save", Thread::Worker, on_store([](const Args&, Store& store) -> Result<json> {
             FW_TRY(store.save());
             return nullptr;
           }))
      .add("reload", Thread::Worker, on_store([](const Args&, Store& store) -> Result<json> {
             FW_TRY(store.reload());
             return nullptr;
           }))
      .add("keys", Thread::Main,
           on_store([](const Args&, Store& store) -> Result<json> { return store.keys(); }))
      .add("values", Thread::Main,
           on_store([](const Args&, Store& store) -> Result<json> { return store.values(); }))
      .add("length", Thread::Main,
           on_store([](const Args&, Store& store) -> Result<json> { return store.length(); }))
      .add("entries", Thread::Main, on_store([](const Args&, Store& store) -> Result<json> {
             auto list = json::array();
             for (auto& [key, value] : store.entries()) {
               list.push_back(json::array({key, std::move(value)}));
             }
             return list;
           }))
      .add("clear", Thread::Main, on_store([](const Args&, Store& store) -> Result<json> {
             store.clear();
             return nullptr;
           }))
      .add("reset", Thread::Main, on_store([](const Args&, Store& store) -> Result<json> {
             store.reset();
             return nullptr;
           }))
      .add("has", Thread::Main, on_store([](const Args& args, Store& store) -> Result<json> {
             return store.has(FW_TRY(args.get<std::string>("key")));
           }))
      .add("delete", Thread::Main, on_store([](const Args& args, Store& store) -> Result<json> {
             return store.remove(FW_TRY(args.get<std::string>("key")));
           }))
      .add("get", Thread::Main, on_store([](const Args& args, Store& store) -> Result<json> {
             // JSON has no "absent": the flag tells an absent key from a stored null.
             auto value = store.get(FW_TRY(args.get<std::string>("key")));
             // Moving the content out does not empty the optional, so the flag is still right
             // afterwards. A stored null answers [null, true], an absent key [null, false].
             return json::array({value ? std::move(*value) : json(), value.has_value()});
           }))
      .add("set", Thread::Main, on_store([](const Args& args, Store& store) -> Result<json> {
             auto key = FW_TRY(args.get<std::string>("key"));
             // A failing `value` returns before `set` is called, so the store stays unchanged.
             store.set(std::move(key), FW_TRY(args.get<json>("value")));
             return nullptr;
           }));
}

// The base can be filled in after the commands are registered because they read `base_` through
// `this` when they are called, not when they are added.
StorePlugin::StorePlugin(fs::path base) : StorePlugin() {
  base_ = std::move(base);
}

Status StorePlugin::setup(App& app) {
  // A base given to the constructor wins; otherwise the application's data folder is used. Until
  // this has run, a default-built plugin resolves store paths against an empty base.
  if (base_.empty()) base_ = app.folders().app_data;
  return {};
}

}  // namespace fw
