#pragma once
// The store plugin: pages reach the process's shared key-value stores through resource ids.
// A page opens a store by a path below the application-data folder and gets an id that is
// valid for its own window; every window and the native side opening the same file share one
// store (fw/store.h).
#include <cstdint>
#include <filesystem>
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

// The resource ids of the store plugin: which stores each window opened, under which numbers.
class StoreResources {
 public:
  // A window that opens the same store again keeps its id, so reloads of a page do not pile up.
  std::uint64_t add(const std::string& window, std::shared_ptr<Store> store);
  // The store behind `rid` for `window`; null when that window holds no such id.
  std::shared_ptr<Store> store_of(const std::string& window, std::uint64_t rid) const;

 private:
  mutable std::mutex mutex_;
  std::uint64_t next_rid_ = 1;
  std::map<std::string, std::map<std::uint64_t, std::shared_ptr<Store>>> by_window_;
};

class StorePlugin : public Plugin {
 public:
  StorePlugin();  // stores lie below the application-data folder
  // Stores below `base` (tests).
  explicit StorePlugin(std::filesystem::path base);
  std::string_view name() const override { return "store"; }
  Status setup(App& app) override;

  // The store behind `rid` for `window`; null when that window holds no such id.
  std::shared_ptr<Store> store_of(const std::string& window, std::uint64_t rid) const {
    return resources_.store_of(window, rid);
  }

 private:
  Result<std::shared_ptr<Store>> store_for(const Call& call) const;

  std::filesystem::path base_;
  StoreResources resources_;
};

}  // namespace fw
