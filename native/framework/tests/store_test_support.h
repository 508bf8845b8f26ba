#pragma once
// Shared pieces of the key-value store tests: a private folder per test, reading files whole,
// collecting log records, and watching which names a folder sees written or renamed.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "fw/log.h"
#include "fw/store.h"
#include "fw/testing/scratch_folder.h"
#include "fw/unique_fd.h"

namespace store_test {

namespace fs = std::filesystem;

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void write_file(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The JSON object in `path`, or discarded when the file is missing or holds no JSON.
inline nlohmann::json read_json(const fs::path& path) {
  if (!fs::exists(path)) return nlohmann::json(nlohmann::json::value_t::discarded);
  return nlohmann::json::parse(read_file(path), nullptr, false);
}

inline std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Polls until `done` holds; false when it still does not after `limit`.
inline bool eventually(const std::function<bool()>& done,
                       std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

// Every log record written while it lives, from any thread.
class LogCapture {
 public:
  LogCapture() {
    fw::log::Logger::global().reset();
    fw::log::Logger::global().start({fw::log::make_callback_sink(
        [records = records_, mutex = mutex_](const fw::log::Record& record) {
          std::lock_guard lock(*mutex);
          records->push_back(record);
        })});
  }
  ~LogCapture() { fw::log::Logger::global().reset(); }
  std::vector<fw::log::Record> records() const {
    std::lock_guard lock(*mutex_);
    return *records_;
  }

 private:
  std::shared_ptr<std::vector<fw::log::Record>> records_ =
      std::make_shared<std::vector<fw::log::Record>>();
  std::shared_ptr<std::mutex> mutex_ = std::make_shared<std::mutex>();
};

// What happened to names inside one folder, as the kernel reports it.
class FolderWatch {
 public:
  struct Event {
    std::uint32_t mask;
    std::string name;
  };

  explicit FolderWatch(const fs::path& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (!fd_ || inotify_add_watch(fd_.get(), folder.c_str(),
                                  IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO |
                                      IN_MOVED_FROM | IN_DELETE) < 0) {
      throw std::runtime_error("inotify failed");
    }
  }

  // Every event so far, in order.
  std::vector<Event> events() {
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
      const auto n = ::read(fd_.get(), buffer, sizeof buffer);
      if (n <= 0) break;
      for (char* at = buffer; at < buffer + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        events_.push_back({event->mask, event->len ? std::string(event->name) : std::string()});
        at += sizeof(inotify_event) + event->len;
      }
    }
    return events_;
  }

  // How many times `name` was put in place by a rename.
  int renamed_to(const std::string& name) {
    int count = 0;
    for (const auto& event : events()) {
      if ((event.mask & IN_MOVED_TO) && event.name == name) ++count;
    }
    return count;
  }

 private:
  fw::UniqueFd fd_;
  std::vector<Event> events_;
};

// A private folder per test; stores opened in it are written out before it is removed, so no
// late automatic save recreates it.
class StoreTest : public ::testing::Test {
 protected:
  ~StoreTest() override { fw::Store::flush_all(); }
  fw::testing::ScratchFolder scratch{"store"};
  fs::path folder = scratch.path();
  fs::path file = folder / "data.bin";
};

}  // namespace store_test
