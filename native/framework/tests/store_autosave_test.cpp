/*
 * Checks when changes to a store reach its file: after the autosave delay, at an explicit save, or
 * at flush_all. Tests poll the file until it holds the expected values, or count renames onto
 * `data.bin`, where one rename stands for one write. Tests that rule out a write sleep for several
 * delays, so that an unwanted one has time to appear.
 */
#include <gtest/gtest.h>

#include <thread>

#include "fw/store.h"
#include "store_test_support.h"

namespace {

using namespace store_test;
using namespace std::chrono_literals;
using nlohmann::json;

class StoreAutosave : public StoreTest {
 protected:
  // An empty `delay` turns autosave off. A failed open is recorded as a test failure and gives
  // null.
  std::shared_ptr<fw::Store> open(std::optional<std::chrono::milliseconds> delay) {
    fw::StoreOptions options;
    options.autosave = delay;
    auto store = fw::Store::open(file, options);
    EXPECT_TRUE(store) << store.error();
    return store ? *store : nullptr;
  }
};

TEST_F(StoreAutosave, EveryKindOfChangeReachesTheFileWithoutASave) {
  write_file(file, R"({"gone": 1, "stays": 2})");
  auto store = open(100ms);
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"set", [&] { store->set("added", "x"); }},
      {"remove", [&] { store->remove("gone"); }},
      {"reset", [&] { store->reset(); }},
      {"set after reset", [&] { store->set("again", true); }},
      {"clear", [&] { store->clear(); }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    change();
    // Starts as an object so that a cleared store is compared with `{}` rather than null. The
    // expected content comes from the store itself, so the test need not know what a reset leaves.
    json expected = json::object();
    for (const auto& [key, value] : store->entries()) expected[key] = value;
    // Waiting here before the next change gives each kind its own write; otherwise a later change
    // could carry an earlier one to the file.
    EXPECT_TRUE(eventually([&] { return read_json(file) == expected; })) << read_file(file);
  }
}

TEST_F(StoreAutosave, ABurstOfChangesGivesOneWriteAfterTheLastOne) {
  // Changes every 20 ms for longer than the delay: only a countdown that starts again at each
  // change waits for the end of the burst.
  constexpr auto kDelay = 150ms;
  auto store = open(kDelay);
  // Saves before the watch starts, so only writes caused by the burst are counted.
  ASSERT_TRUE(store->save());
  FolderWatch watch(folder);

  // Twenty steps of 20 ms take at least 400 ms, well over the 150 ms delay; a countdown from the
  // first change would write in the middle.
  for (int i = 0; i < 20; ++i) {
    store->set("count", i);
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_TRUE(eventually([&] { return read_json(file) == json({{"count", 19}}); }));
  std::this_thread::sleep_for(3 * kDelay);
  EXPECT_EQ(watch.renamed_to("data.bin"), 1);
}

TEST_F(StoreAutosave, NoExtraWriteForChangesAnExplicitSaveAlreadyWrote) {
  auto store = open(100ms);
  FolderWatch watch(folder);
  store->set("k", 1);
  ASSERT_TRUE(store->save());
  // Four times the delay: a countdown still pending after the save would have written a second
  // time by now.
  std::this_thread::sleep_for(400ms);
  EXPECT_EQ(watch.renamed_to("data.bin"), 1);
}

TEST_F(StoreAutosave, WithoutAutosaveOnlySaveAndFlushWrite) {
  auto store = open(std::nullopt);
  store->set("k", 1);
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(fs::exists(file));

  EXPECT_TRUE(fw::Store::flush_all());
  EXPECT_EQ(read_json(file), json({{"k", 1}}));
}

TEST_F(StoreAutosave, FlushAllWritesPendingChangesAtOnce) {
  // An exit right after a change must not lose it to the countdown.
  auto store = open(std::chrono::milliseconds(std::chrono::hours(1)));
  // The second store uses default options, and one flush has to write both.
  auto other = fw::Store::open(folder / "other.bin");
  ASSERT_TRUE(other);
  store->set("hotkey", "Cmd+Alt+S");
  (*other)->set("languages", json::array());

  EXPECT_TRUE(fw::Store::flush_all());

  EXPECT_EQ(read_json(file), json({{"hotkey", "Cmd+Alt+S"}}));
  EXPECT_EQ(read_json(folder / "other.bin"), json({{"languages", json::array()}}));
}

TEST_F(StoreAutosave, FailuresAreLoggedAndTheValuesStay) {
  // A plain file stands where the store needs a folder, so saving fails until it is removed.
  write_file(folder / "blocker", "x");
  fw::StoreOptions options;
  options.autosave = 10ms;
  auto store = fw::Store::open(folder / "blocker" / "data.bin", options);
  ASSERT_TRUE(store);
  LogCapture log;

  (*store)->set("k", 1);
  ASSERT_TRUE(eventually([&] { return !log.records().empty(); }));
  // A failed autosave is logged as a warning, whereas the failed flush below is logged as an
  // error.
  EXPECT_EQ(log.records()[0].level, fw::log::Level::Warn);
  EXPECT_EQ((*store)->get("k"), json(1));

  EXPECT_FALSE(fw::Store::flush_all());
  const auto records = log.records();
  // A lower bound only, which leaves room for further autosave attempts; the flush is checked
  // through the last record.
  ASSERT_GE(records.size(), 2u);
  EXPECT_EQ(records.back().level, fw::log::Level::Error);
  EXPECT_TRUE(records.back().message.starts_with("failed to save store "))
      << records.back().message;
  fs::remove(folder / "blocker");
  EXPECT_TRUE(fw::Store::flush_all());
}

}  // namespace
