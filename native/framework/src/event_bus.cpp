/*
 * Delivers named events to native listeners and then to one window sink. Emitting may start on any
 * thread, but delivery is a main-thread task; the mutex guards the listener map and the sink.
 */
#include "fw/event_bus.h"

#include <vector>

#include "fw/main_thread.h"

namespace fw {

std::uint64_t EventBus::listen(std::string name, Listener listener) {
  std::lock_guard lock(mutex_);
  const auto id = next_id_++;
  listeners_.emplace(std::move(name), std::make_pair(id, std::move(listener)));
  return id;
}

// The map is keyed by name, so finding an id takes a scan; an unknown id changes nothing.
void EventBus::unlisten(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
    if (it->second.first == id) {
      listeners_.erase(it);
      return;
    }
  }
}

void EventBus::set_window_sink(WindowSink sink) {
  std::lock_guard lock(mutex_);
  window_sink_ = std::move(sink);
}

void EventBus::emit(std::string name, nlohmann::json payload) {
  // The task holds a bare this, so the bus must outlive queued deliveries.
  run_on_main(
      [this, name = std::move(name), payload = std::move(payload)] { deliver(name, payload); });
}

void EventBus::deliver(const std::string& name, const nlohmann::json& payload) {
  // Copy first: a listener may listen or unlisten while it runs.
  std::vector<Listener> targets;
  // Callbacks run from the copies after the lock is released; one removed meanwhile still gets
  // this event.
  WindowSink sink;
  {
    std::lock_guard lock(mutex_);
    auto [first, last] = listeners_.equal_range(name);
    for (auto it = first; it != last; ++it) targets.push_back(it->second.second);
    sink = window_sink_;
  }
  for (auto& listener : targets) listener(payload);
  if (sink) sink(name, payload);
}

}  // namespace fw
