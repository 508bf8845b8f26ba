#pragma once
// The store plugin: pages reach the process's shared key-value stores through resource ids.
// A page opens a store by a path below the application-data folder and gets an id that is
// valid for its own window; every window and the native side opening the same file share one
// store (fw/store.h).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "fw/plugin.h"
#include "fw/result.h"
#include "fw/store.h"

namespace fw {

// The file a page means by `name`: a relative path below `base`. Absolute paths and ".."
// components are refused so a page can never make the store read, move aside or overwrite a
// file elsewhere.
Result<std::filesystem::path> resolve_store_path(const std::filesystem::path& base,
                                                 std::string_view name);

// The commands and the resource ids of the store plugin, apart from the application so they
// can be driven directly.
class StoreResources : public std::enable_shared_from_this<StoreResources> {
 public:
  // Runs a task that touches the disk (opening, saving, reloading) away from the calling thread.
  using Runner = std::function<void(std::move_only_function<void()>)>;

  // Held through a shared pointer: a task still running on another thread keeps it alive.
  StoreResources(std::filesystem::path base, Runner run_blocking);

  // Answers `command` for `call`; false when the plugin has no such command.
  bool handle(std::string_view command, Call& call);

  // The store behind `rid` for `window`; null when that window holds no such id.
  std::shared_ptr<Store> store_of(const std::string& window, std::uint64_t rid) const;

 private:
  void open(std::string_view command, Call& call);
  std::uint64_t add(const std::string& window, std::shared_ptr<Store> store);

  std::filesystem::path base_;
  Runner run_blocking_;
  mutable std::mutex mutex_;
  std::uint64_t next_rid_ = 1;
  std::map<std::string, std::map<std::uint64_t, std::shared_ptr<Store>>> by_window_;
};

class StorePlugin : public Plugin {
 public:
  std::string_view name() const override { return "store"; }
  Status setup(App& app) override;
  bool handle(App& app, std::string_view command, Call& call) override;

 private:
  std::shared_ptr<StoreResources> resources_;
};

}  // namespace fw
