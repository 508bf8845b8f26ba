/*
 * Checks how a logger filters records, holds those written before it has sinks, and hands them on
 * once started. The fixture pins the clock to the epoch, so expected lines can be written out in
 * full, and a collecting sink gathers the formatted lines for comparison. Order matters in these
 * tests: whatever is written before `start` must come out during `start`, ahead of later records.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fw/log.h"

namespace {

using fw::log::Level;
using fw::log::Logger;
using fw::log::Record;

class CollectingSink : public fw::log::Sink {
 public:
  void write(const Record&, std::string_view line) override {
    // The lock lets writer threads append while `snapshot` copies the vector. The view is turned
    // into an owned string here, so nothing depends on how long the caller's buffer lives.
    std::lock_guard lock(mutex);
    lines.emplace_back(line);
  }
  std::vector<std::string> snapshot() {
    std::lock_guard lock(mutex);
    return lines;
  }
  std::mutex mutex;
  std::vector<std::string> lines;
};

class LogLogger : public ::testing::Test {
 protected:
  LogLogger() {
    logger.set_clock([] { return std::chrono::system_clock::time_point{}; });
  }
  Logger logger;
  std::shared_ptr<CollectingSink> sink = std::make_shared<CollectingSink>();
};

TEST_F(LogLogger, LevelFilterDropsOnlyRecordsAboveTheMaximum) {
  logger.set_max_level(Level::Debug);
  logger.start({sink});
  logger.write(Level::Trace, "app_lib", "t");
  logger.write(Level::Debug, "app_lib", "d");
  logger.write(Level::Trace, "webview", "t");
  logger.write(Level::Debug, "webview", "d");
  logger.write(Level::Error, "plugin", "e");
  EXPECT_EQ(sink->snapshot(), (std::vector<std::string>{
                                  "[1970-01-01][00:00:00][app_lib][DEBUG] d",
                                  "[1970-01-01][00:00:00][webview][DEBUG] d",
                                  "[1970-01-01][00:00:00][plugin][ERROR] e",
                              }));
}

// The limit is set before both writes, so this holds whether a record is dropped when written or
// when `start` hands the held ones on.
TEST_F(LogLogger, FilterAppliesToRecordsWrittenBeforeStart) {
  logger.set_max_level(Level::Info);
  logger.write(Level::Debug, "a", "held debug");
  logger.write(Level::Info, "a", "held info");
  logger.start({sink});
  EXPECT_EQ(sink->snapshot(),
            (std::vector<std::string>{"[1970-01-01][00:00:00][a][INFO] held info"}));
}

TEST_F(LogLogger, HeldRecordsReachEverySinkFirstAndInOrder) {
  logger.write(Level::Info, "app_lib", "Starting");
  logger.write(Level::Warn, "fw", "second");
  auto other = std::make_shared<CollectingSink>();
  logger.start({sink, other});
  logger.write(Level::Info, "app_lib", "Setting up");
  const std::vector<std::string> expected{
      "[1970-01-01][00:00:00][app_lib][INFO] Starting",
      "[1970-01-01][00:00:00][fw][WARN] second",
      "[1970-01-01][00:00:00][app_lib][INFO] Setting up",
  };
  EXPECT_EQ(sink->snapshot(), expected);
  EXPECT_EQ(other->snapshot(), expected);
}

TEST_F(LogLogger, HeldRecordsKeepTheTimeTheyWereWritten) {
  auto now = std::chrono::system_clock::time_point{};
  // The clock reads `now` by reference, so adding an hour moves it forward. A held record stamped
  // at `start` would show 01:00:00 instead of 00:00:00.
  logger.set_clock([&now] { return now; });
  logger.write(Level::Info, "a", "early");
  now += std::chrono::hours{1};
  logger.start({sink});
  EXPECT_EQ(sink->snapshot().at(0), "[1970-01-01][00:00:00][a][INFO] early");
}

// The expected line still shows the epoch, so `reset` must leave the clock set by the fixture in
// place.
TEST_F(LogLogger, ResetForgetsSinksAndHeldRecords) {
  logger.write(Level::Info, "a", "before reset");
  logger.reset();
  logger.write(Level::Info, "a", "after reset");
  logger.start({sink});
  EXPECT_EQ(sink->snapshot(),
            (std::vector<std::string>{"[1970-01-01][00:00:00][a][INFO] after reset"}));
}

// A sink that itself logs (the page event path may) must neither deadlock nor loop forever.
TEST_F(LogLogger, SinkThatLogsIsWrittenAfterTheCurrentRecordWithoutLooping) {
  int calls = 0;
  auto echo = fw::log::make_callback_sink([&](const Record& record) {
    ++calls;
    logger.write(Level::Info, "echo", "saw " + record.message);
  });
  logger.start({sink, echo});
  logger.write(Level::Info, "a", "one");
  EXPECT_EQ(sink->snapshot(), (std::vector<std::string>{
                                  "[1970-01-01][00:00:00][a][INFO] one",
                                  "[1970-01-01][00:00:00][echo][INFO] saw one",
                              }));
  // Writing "one" calls echo, which logs "saw one". That record reaches both sinks, giving the
  // second call, but the "saw saw one" written from there is dropped, which ends the chain.
  EXPECT_EQ(calls, 2);
}

TEST_F(LogLogger, ThrowingSinkDoesNotStopTheOthers) {
  auto thrower = fw::log::make_callback_sink([](const Record&) { throw std::runtime_error("x"); });
  // The throwing sink is listed first, so its exception comes up before the collecting sink has
  // had its turn.
  logger.start({thrower, sink});
  logger.write(Level::Info, "a", "m");
  EXPECT_EQ(sink->snapshot().size(), 1u);
}

TEST_F(LogLogger, ConcurrentWritersKeepPerThreadOrder) {
  logger.start({sink});
  constexpr int kThreads = 8;
  constexpr int kRecords = 500;
  {
    // The threads join when this block ends, so the snapshot below sees all 4000 records.
    std::vector<std::jthread> writers;
    for (int t = 0; t < kThreads; ++t) {
      writers.emplace_back([this, t] {
        for (int i = 0; i < kRecords; ++i) {
          logger.write(Level::Info, "w" + std::to_string(t), std::to_string(i));
        }
      });
    }
  }
  const auto lines = sink->snapshot();
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kRecords));
  std::vector<int> next(kThreads, 0);
  for (const auto& line : lines) {
    // In "[1970-01-01][00:00:00][w3][INFO] 17" the number after "][w" gives thread 3, as `stoi`
    // stops at the bracket, and the text after the last space gives 17. Threads may mix freely,
    // but 17 must be the next index expected from thread 3.
    const auto open = line.find("][w") + 3;
    const int thread = std::stoi(line.substr(open));
    const int index = std::stoi(line.substr(line.rfind(' ') + 1));
    EXPECT_EQ(index, next[thread]) << line;
    next[thread] = index + 1;
  }
}

}  // namespace
