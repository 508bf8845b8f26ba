/*
 * Checks who hears an event and on which thread. An emit on the marked main thread has reached the
 * listeners and then the window sink by the time it returns, while one from another thread waits
 * for GLib's main loop. Each test therefore marks its own thread before it uses the bus.
 */
#include "fw/event_bus.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <thread>

#include "fw/main_thread.h"

namespace fw {
namespace {

TEST(EventBus, EveryEmitReachesEveryListenerOfTheNameAndTheWindows) {
  mark_main_thread();
  EventBus bus;
  std::vector<std::string> seen;
  bus.listen("a", [&](const nlohmann::json& p) { seen.push_back("a1:" + p.dump()); });
  const auto second =
      bus.listen("a", [&](const nlohmann::json& p) { seen.push_back("a2:" + p.dump()); });
  bus.listen("b", [&](const nlohmann::json&) { seen.push_back("b"); });
  bus.set_window_sink([&](const std::string& name, const nlohmann::json& p) {
    seen.push_back("windows:" + name + ":" + p.dump());
  });
  bus.emit("a", nullptr);
  EXPECT_EQ(seen, (std::vector<std::string>{"a1:null", "a2:null", "windows:a:null"}));

  seen.clear();
  bus.unlisten(second);
  bus.emit("a", "");
  EXPECT_EQ(seen, (std::vector<std::string>{"a1:\"\"", "windows:a:\"\""}));
}

TEST(EventBus, EmitFromAnotherThreadIsDeliveredOnTheMainThread) {
  mark_main_thread();
  EventBus bus;
  std::thread::id delivered_on;
  bus.listen("x", [&](const nlohmann::json&) { delivered_on = std::this_thread::get_id(); });
  std::thread([&] { bus.emit("x", 1); }).join();
  EXPECT_EQ(delivered_on, std::thread::id());  // not yet: queued for the main loop
  // Dispatches what is queued without blocking and ends once an iteration finds nothing to do, so
  // the listener runs on this thread.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_EQ(delivered_on, std::this_thread::get_id());
}

}  // namespace
}  // namespace fw
