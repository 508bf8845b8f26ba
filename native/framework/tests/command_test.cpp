// Command rows run where they say, settle their call from their result, and no exception a body
// throws ends the program: its call is rejected and the next call is answered.
#include "fw/command.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <stdexcept>
#include <thread>

#include "fw/main_thread.h"
#include "fw/plugin.h"
#include "fw/testing/calls.h"

namespace fw {
namespace {

using nlohmann::json;
using testing::CallRecorder;
using testing::error_of;

// Registers the same four commands for both threads, with the thread as the name's suffix, so a
// test can build a name such as "throw_" + where and run the same checks against either thread.
class TestPlugin : public Plugin {
 public:
  TestPlugin() {
    for (auto thread : {Thread::Main, Thread::Worker}) {
      const std::string where = thread == Thread::Main ? "main" : "worker";
      commands_
          .add("echo_" + where, thread,
               [this](const Call& call) -> Result<json> {
                 // Set before the argument is read, so it tells where the body ran even when
                 // `value` is missing and the next line leaves with an error.
                 ran_on_main = on_main_thread();
                 return FW_TRY(Args(call).get<json>("value"));
               })
          .add("fail_" + where, thread,
               [](const Call&) -> Result<json> { return fail("refused on purpose"); })
          .add("throw_" + where, thread,
               [](const Call&) -> Result<json> { throw std::runtime_error("boom"); })
          .add("exhaust_" + where, thread,
               [](const Call&) -> Result<json> { throw std::bad_alloc(); });
    }
    // These bodies get a call they may move from. An ok status leaves the call open for a later
    // answer, while a failed status or an exception rejects it.
    commands_
        .add_later("later",
                   [this](Call& call) -> Status {
                     // Moving the call to the heap lets it outlive the body; from here on the test
                     // settles it through `held`.
                     held = std::make_unique<Call>(std::move(call));
                     return {};
                   })
        .add_later("later_refused", [](Call&) -> Status { return fail("not now"); })
        .add_later("later_throws", [](Call&) -> Status { throw std::runtime_error("too soon"); })
        .add_unsupported("fly");
  }
  std::string_view name() const override { return "test"; }

  // Atomic because worker bodies write it from a pool thread while the test reads it from its own.
  std::atomic<bool> ran_on_main = false;
  std::unique_ptr<Call> held;
};

TEST(Commands, ABodyRunsOnItsThreadAndItsResultSettlesTheCall) {
  CallRecorder calls;
  TestPlugin plugin;
  EXPECT_EQ(calls.call(plugin, "echo_main", {{"value", 7}}), json(7));
  // The main call comes first so that the flag turns true here; the false expected after the
  // worker call is then a fresh write and not the initial value.
  EXPECT_TRUE(plugin.ran_on_main);
  EXPECT_EQ(calls.call(plugin, "echo_worker", {{"value", "x"}}), json("x"));
  EXPECT_FALSE(plugin.ran_on_main);
  EXPECT_EQ(error_of(calls.call(plugin, "fail_worker", json::object())), "refused on purpose");
  EXPECT_EQ(error_of(calls.call(plugin, "echo_main", json::object())),
            "invalid args `value` for command `echo_main`: command echo_main missing required key "
            "value");
  EXPECT_EQ(error_of(calls.call(plugin, "fly", json::object())),
            "not supported on this platform: plugin:test|fly");
}

TEST(Commands, ABodyThatAnswersLaterTakesTheCall) {
  CallRecorder calls;
  TestPlugin plugin;
  auto pending = calls.start(plugin, "later", json::object());
  // The body has already returned ok at this point, so an open call shows that returning does not
  // settle it. `held` is checked without a wait, so the body must have run by the time `start`
  // returns.
  EXPECT_FALSE(pending->done);
  ASSERT_TRUE(plugin.held);
  plugin.held->resolve("done");
  EXPECT_EQ(CallRecorder::wait(pending), json("done"));
  EXPECT_EQ(error_of(calls.call(plugin, "later_refused", json::object())), "not now");
}

// The rejection carries the exception's own text, except that std::bad_alloc is reported as "out
// of memory". The echo after each failure goes to the same thread and shows that it still answers.
TEST(Commands, AThrowingBodyRejectsItsCallAndTheNextCallIsAnswered) {
  CallRecorder calls;
  TestPlugin plugin;
  for (const std::string where : {"main", "worker"}) {
    SCOPED_TRACE(where);
    EXPECT_EQ(error_of(calls.call(plugin, "throw_" + where, json::object())),
              "Command plugin:test|throw_" + where + " failed: boom");
    EXPECT_EQ(calls.call(plugin, "echo_" + where, {{"value", 1}}), json(1));
    EXPECT_EQ(error_of(calls.call(plugin, "exhaust_" + where, json::object())),
              "Command plugin:test|exhaust_" + where + " failed: out of memory");
    EXPECT_EQ(calls.call(plugin, "echo_" + where, {{"value", 2}}), json(2));
  }
  EXPECT_EQ(error_of(calls.call(plugin, "later_throws", json::object())),
            "Command plugin:test|later_throws failed: too soon");
  EXPECT_EQ(calls.call(plugin, "echo_worker", {{"value", 3}}), json(3));
}

TEST(Commands, ThrowingTasksLeaveTheirThreadsRunning) {
  mark_main_thread();
  // With a single worker, the thread that met the two throwing tasks must also run the counting
  // one; a second worker could hide that the first had died.
  WorkerPool workers(1);
  std::atomic<int> done = 0;
  workers.post([] { throw std::bad_alloc(); });
  // An int is not a std::exception, so a handler that catches just that base class would let this
  // one through.
  workers.post([] { throw 42; });
  workers.post([&] { ++done; });
  run_on_main([] { throw std::runtime_error("on the main loop"); });
  run_on_main([&] { ++done; });
  // Two is one count from the worker and one from the main thread, both queued behind the throwing
  // tasks.
  EXPECT_TRUE(testing::pump_until([&] { return done == 2; }));
}

}  // namespace
}  // namespace fw
