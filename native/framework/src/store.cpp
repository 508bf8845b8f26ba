/*
 * Keeps one JSON object in memory behind `mutex_` and writes it to a file through `store_file`. An
 * edit bumps `revision_` and, when the options ask for autosave, hands the store to the registry's
 * thread, which later calls `save_if_changed()`. A save holds `save_mutex_` for the whole write
 * but `mutex_` just long enough to copy the content, so readers do not wait for the disk. Where
 * both locks are needed, `save_mutex_` is taken first.
 */
#include "fw/store.h"

#include <fmt/format.h>

#include "store_file.h"
#include "store_registry.h"

namespace fw {
Store::Store(Key, std::filesystem::path path, StoreOptions options, nlohmann::json content)
    : path_(std::move(path)), options_(std::move(options)), content_(std::move(content)) {}

Store::~Store() = default;

std::optional<nlohmann::json> Store::get(std::string_view key) const {
  std::lock_guard lock(mutex_);
  auto it = content_.find(key);
  if (it == content_.end()) return std::nullopt;
  return *it;
}

bool Store::has(std::string_view key) const {
  std::lock_guard lock(mutex_);
  return content_.contains(key);
}

void Store::set(std::string key, nlohmann::json value) {
  {
    std::lock_guard lock(mutex_);
    content_[std::move(key)] = std::move(value);
    ++revision_;
  }
  // Called after `mutex_` is released, so the autosaver's own lock is not taken inside it.
  schedule_save();
}

// A removed key that has a default comes back when the file is next loaded, since loading fills in
// the defaults the file lacks.
bool Store::remove(std::string_view key) {
  {
    std::lock_guard lock(mutex_);
    auto it = content_.find(key);
    if (it == content_.end()) return false;
    content_.erase(it);
    ++revision_;
  }
  schedule_save();
  return true;
}

void Store::clear() {
  {
    std::lock_guard lock(mutex_);
    if (content_.empty()) return;
    content_ = nlohmann::json::object();
    ++revision_;
  }
  schedule_save();
}

// Replaces the whole object, so keys without a default are dropped too; `clear()` drops the
// defaults as well.
void Store::reset() {
  {
    std::lock_guard lock(mutex_);
    if (content_ == options_.defaults) return;
    content_ = options_.defaults;
    ++revision_;
  }
  schedule_save();
}

std::vector<std::string> Store::keys() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> keys;
  keys.reserve(content_.size());
  for (const auto& item : content_.items()) keys.push_back(item.key());
  return keys;
}

std::vector<nlohmann::json> Store::values() const {
  std::lock_guard lock(mutex_);
  std::vector<nlohmann::json> values;
  values.reserve(content_.size());
  for (const auto& item : content_.items()) values.push_back(item.value());
  return values;
}

std::vector<std::pair<std::string, nlohmann::json>> Store::entries() const {
  std::lock_guard lock(mutex_);
  std::vector<std::pair<std::string, nlohmann::json>> entries;
  entries.reserve(content_.size());
  for (const auto& item : content_.items()) entries.emplace_back(item.key(), item.value());
  return entries;
}

std::size_t Store::length() const {
  std::lock_guard lock(mutex_);
  return content_.size();
}

Status Store::save() {
  std::lock_guard writing(save_mutex_);
  return write_snapshot();
}

Status Store::save_if_changed() {
  // Taken before the comparison, so a save already under way finishes first and its revision
  // counts here.
  std::lock_guard writing(save_mutex_);
  {
    std::lock_guard lock(mutex_);
    if (revision_ == saved_revision_) return {};
  }
  return write_snapshot();
}

Status Store::write_snapshot() {
  nlohmann::json snapshot;
  std::uint64_t revision = 0;
  {
    std::lock_guard lock(mutex_);
    snapshot = content_;
    revision = revision_;
  }
  if (auto written = store_file::write(path_, snapshot); !written) {
    return fail(fmt::format("failed to save store {}: {}", path_.string(), written.error()));
  }
  std::lock_guard lock(mutex_);
  // Records the revision that was copied, not the current one. If revision 5 is copied and a
  // `set()` during the write makes it 6, 5 is stored and the next `save_if_changed()` writes
  // again. A failed write never gets here, so its changes still count as unsaved.
  saved_revision_ = std::max(saved_revision_, revision);
  return {};
}

Status Store::reload() {
  auto content = store_file::read(path_);
  if (!content) {
    if (content.error().kind == store_file::ReadFailure::Unreadable) {
      // The store keeps its values and will write them over the file; keep what was there.
      store_file::keep_aside_logged(path_, content.error().reason, "the store keeps its values");
    }
    return fail(
        fmt::format("failed to reload store {}: {}", path_.string(), content.error().reason));
  }
  std::lock_guard lock(mutex_);
  // Merges rather than replaces: the file's values win, and keys the file lacks keep their values
  // in memory.
  for (auto& item : content->items()) content_[item.key()] = std::move(item.value());
  return {};
}

void Store::schedule_save() {
  if (options_.autosave) store_registry::schedule_save(shared_from_this(), *options_.autosave);
}

}  // namespace fw
