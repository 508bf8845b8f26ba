#pragma once
// A key-value store kept in one JSON file. Every opener of a file in this process, native code
// and every window alike, gets the same in-memory store for the life of the process; the map in
// memory is the authority and the file follows it: written whole, atomically, a short delay
// after the last change, on explicit save, and at exit through flush_all().
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fw/result.h"

namespace fw {

struct StoreOptions {
  // Quiet time after the last change before the file is written; none: only explicit saves
  // (and flush_all) write the file.
  std::optional<std::chrono::milliseconds> autosave = std::chrono::milliseconds(100);
  // Values for keys the file does not hold when the store is opened; reset() returns to them.
  nlohmann::json defaults = nlohmann::json::object();
};

class Store : public std::enable_shared_from_this<Store> {
 public:
  // The store of `file` (an absolute path). The first opener in the process creates it from
  // the file and fixes its options; every later opener gets that same store and its options
  // are ignored. A missing file opens empty; an unreadable one, or one that holds no JSON
  // object, is moved aside as "<name>.corrupt-<UTC time>" (logged) and the store opens empty.
  static Result<std::shared_ptr<Store>> open(const std::filesystem::path& file,
                                             StoreOptions options = {});
  // The store of `file` when some opener has already opened it; nothing otherwise.
  static std::shared_ptr<Store> find(const std::filesystem::path& file);
  // Writes every open store holding changes not yet in its file (the exit path). Failures are
  // logged as errors; the result is false when any store could not be written.
  static bool flush_all();

  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;
  ~Store();

  const std::filesystem::path& path() const { return path_; }
  const StoreOptions& options() const { return options_; }

  // A copy of the value under `key`; nothing when the key is absent (null is a value).
  std::optional<nlohmann::json> get(std::string_view key) const;
  bool has(std::string_view key) const;
  // Replaces the whole value of `key`, creating the key when absent.
  void set(std::string key, nlohmann::json value);
  // True when the key was there.
  bool remove(std::string_view key);
  // Removes every key.
  void clear();
  // Returns to the defaults the store was opened with.
  void reset();
  std::vector<std::string> keys() const;
  std::vector<nlohmann::json> values() const;
  std::vector<std::pair<std::string, nlohmann::json>> entries() const;
  std::size_t length() const;

  // Writes the whole store to its file now, creating missing folders.
  Status save();
  // Reads the file again; each of its members replaces the value of the same key, keys the file
  // lacks keep theirs. A missing or unreadable file fails and leaves the store unchanged.
  Status reload();

  // Private to the registry; use open().
  struct Key {
    explicit Key() = default;
  };
  Store(Key, std::filesystem::path path, StoreOptions options, nlohmann::json content);
  // Writes only when the store changed since its last write (automatic save, flush_all).
  Status save_if_changed();

 private:
  // After a change, with the lock released: starts the automatic-save delay anew.
  void schedule_save();
  Status write_snapshot();

  const std::filesystem::path path_;
  const StoreOptions options_;
  mutable std::mutex mutex_;  // guards content_ and the revisions
  nlohmann::json content_;
  std::uint64_t revision_ = 0;
  std::uint64_t saved_revision_ = 0;
  std::mutex save_mutex_;  // one write at a time, so a later write never loses to an older one
};

}  // namespace fw
