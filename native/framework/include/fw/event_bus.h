#pragma once
// Named events with JSON payloads. Every emit is a broadcast: it reaches each native listener of
// the name and every window, whatever the emitter (a page or the native side).
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

namespace fw {

class EventBus {
 public:
  using Listener = std::function<void(const nlohmann::json& payload)>;
  using WindowSink = std::function<void(const std::string& name, const nlohmann::json& payload)>;

  std::uint64_t listen(std::string name, Listener listener);
  void unlisten(std::uint64_t id);
  // Safe from any thread; delivery happens on the main thread.
  void emit(std::string name, nlohmann::json payload);
  void set_window_sink(WindowSink sink);

 private:
  void deliver(const std::string& name, const nlohmann::json& payload);

  std::mutex mutex_;
  std::uint64_t next_id_ = 1;
  std::multimap<std::string, std::pair<std::uint64_t, Listener>> listeners_;
  WindowSink window_sink_;
};

}  // namespace fw
