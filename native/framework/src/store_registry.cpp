#include "store_registry.h"

#include <fmt/format.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "fw/log.h"
#include "fw/store.h"
#include "store_file.h"

namespace fw {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kTarget = "fw::store";

// Writes each store once it has been quiet for its delay. A thread of its own rather than a
// timer on the GTK loop: flushing a file to disk may take a while and must not stall windows.
class Autosaver {
 public:
  ~Autosaver() {
    if (thread_.joinable()) {
      thread_.request_stop();
      thread_.join();
    }
  }

  void schedule(std::shared_ptr<Store> store, std::chrono::milliseconds delay) {
    {
      std::lock_guard lock(mutex_);
      auto* key = store.get();
      due_[key] = {std::move(store), Clock::now() + delay};
      ++generation_;
      if (!thread_.joinable()) thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
    }
    wake_.notify_all();
  }

  void cancel_all() {
    std::lock_guard lock(mutex_);
    due_.clear();
    ++generation_;
  }

 private:
  struct Due {
    std::shared_ptr<Store> store;
    Clock::time_point at;
  };

  void run(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    while (!stop.stop_requested()) {
      const auto seen = generation_;
      if (due_.empty()) {
        wake_.wait(lock, stop, [&] { return generation_ != seen; });
        continue;
      }
      auto next = Clock::time_point::max();
      for (const auto& [key, due] : due_) next = std::min(next, due.at);
      if (Clock::now() < next) {
        wake_.wait_until(lock, stop, next, [&] { return generation_ != seen; });
        continue;
      }
      std::vector<std::shared_ptr<Store>> ready;
      const auto now = Clock::now();
      for (auto it = due_.begin(); it != due_.end();) {
        if (it->second.at <= now) {
          ready.push_back(std::move(it->second.store));
          it = due_.erase(it);
        } else {
          ++it;
        }
      }
      lock.unlock();
      for (const auto& store : ready) {
        // The map keeps the values; the next change or the exit flush tries again.
        if (auto saved = store->save_if_changed(); !saved) {
          log::warn(kTarget, "automatic save failed: " + saved.error());
        }
      }
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::map<Store*, Due> due_;
  std::uint64_t generation_ = 0;
  std::jthread thread_;
};

struct State {
  // The logger must outlive this state: constructing it first makes it destroyed last.
  State() { (void)log::Logger::global(); }

  std::mutex mutex;
  std::map<fs::path, std::shared_ptr<Store>> stores;
  Autosaver autosaver;  // destroyed before the stores it points at
};

State& state() {
  static State instance;
  return instance;
}

// One key per file whichever way an opener spells it.
fs::path canonical_key(const fs::path& file) {
  std::error_code ec;
  auto key = fs::weakly_canonical(file, ec);
  return ec ? file.lexically_normal() : key;
}

nlohmann::json load_content(const fs::path& file, const nlohmann::json& defaults) {
  // A file is loaded once a run, before any save of ours: whatever a save interrupted by a
  // crash left goes now, however young it is (one program owns its data folder).
  store_file::remove_temporaries(file);
  auto content = nlohmann::json::object();
  if (auto read = store_file::read(file)) {
    content = std::move(*read);
  } else if (read.error().kind == store_file::ReadFailure::Unreadable) {
    store_file::keep_aside_logged(file, read.error().reason, "the store starts empty");
  }
  for (const auto& item : defaults.items()) {
    if (!content.contains(item.key())) content[item.key()] = item.value();
  }
  return content;
}

}  // namespace

namespace store_registry {

void schedule_save(std::shared_ptr<Store> store, std::chrono::milliseconds delay) {
  state().autosaver.schedule(std::move(store), delay);
}

}  // namespace store_registry

Result<std::shared_ptr<Store>> Store::open(const fs::path& file, StoreOptions options) {
  if (!file.is_absolute() || !file.has_filename()) {
    return fail(fmt::format("store path must be an absolute file path: {}", file.string()));
  }
  if (!options.defaults.is_object()) return fail("store defaults must be a JSON object");
  auto key = canonical_key(file);
  auto& shared = state();
  std::lock_guard lock(shared.mutex);
  if (auto it = shared.stores.find(key); it != shared.stores.end()) return it->second;
  auto content = load_content(key, options.defaults);
  auto store = std::make_shared<Store>(Key{}, key, std::move(options), std::move(content));
  shared.stores.emplace(std::move(key), store);
  return store;
}

std::shared_ptr<Store> Store::find(const fs::path& file) {
  const auto key = canonical_key(file);
  auto& shared = state();
  std::lock_guard lock(shared.mutex);
  auto it = shared.stores.find(key);
  return it == shared.stores.end() ? nullptr : it->second;
}

bool Store::flush_all() {
  auto& shared = state();
  std::vector<std::shared_ptr<Store>> stores;
  {
    std::lock_guard lock(shared.mutex);
    for (const auto& [path, store] : shared.stores) stores.push_back(store);
  }
  shared.autosaver.cancel_all();
  bool all_saved = true;
  for (const auto& store : stores) {
    if (auto saved = store->save_if_changed(); !saved) {
      log::error(kTarget, saved.error());
      all_saved = false;
    }
  }
  return all_saved;
}

}  // namespace fw
