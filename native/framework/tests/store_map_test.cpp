/*
 * Checks the key-value store as a map from text keys to JSON values: what reads, listings,
 * removals and resets give, and that parallel writers lose no key. The tests open a store through
 * the fixture with the automatic save off, act on it and compare its content in memory. The last
 * one also reads back the saved file.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "fw/store.h"
#include "store_test_support.h"

namespace {

using namespace store_test;
using nlohmann::json;

class StoreMap : public StoreTest {
 protected:
  std::shared_ptr<fw::Store> open(json defaults = json::object()) {
    fw::StoreOptions options;
    options.autosave.reset();
    options.defaults = std::move(defaults);
    auto store = fw::Store::open(file, std::move(options));
    EXPECT_TRUE(store) << store.error();
    return store ? *store : nullptr;
  }
};

TEST_F(StoreMap, AbsentIsNotNull) {
  auto store = open();
  store->set("nothing", nullptr);
  // This is an engaged optional holding JSON null, unlike the empty optional that a missing key
  // gives below.
  EXPECT_EQ(store->get("nothing"), std::optional<json>(nullptr));
  EXPECT_TRUE(store->has("nothing"));
  EXPECT_EQ(store->get("missing"), std::nullopt);
  EXPECT_FALSE(store->has("missing"));
}

TEST_F(StoreMap, ReadsAreCopiesAndSetReplacesTheWholeValue) {
  auto store = open();
  store->set("settings", {{"tempFolder", "/a"}, {"enableAutoStart", true}});
  auto copy = *store->get("settings");
  copy["tempFolder"] = "/changed";
  EXPECT_EQ(store->get("settings"), json({{"tempFolder", "/a"}, {"enableAutoStart", true}}));

  // Nothing is merged: enableAutoStart was set above and must be gone afterwards.
  store->set("settings", {{"tempFolder", "/b"}});
  EXPECT_EQ(store->get("settings"), json({{"tempFolder", "/b"}}));
}

TEST_F(StoreMap, ListingsAgreeWithTheContent) {
  auto store = open();
  store->set("b", 2);
  store->set("a", json::array({1, "x"}));
  store->set("c", nullptr);
  EXPECT_EQ(store->length(), 3u);
  // The keys went in as b, a, c but are listed in key order, and the stored null counts as an
  // entry.
  EXPECT_EQ(store->keys(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(store->values(), (std::vector<json>{json::array({1, "x"}), 2, nullptr}));
  EXPECT_EQ(store->entries(), (std::vector<std::pair<std::string, json>>{
                                  {"a", json::array({1, "x"})}, {"b", 2}, {"c", nullptr}}));
}

TEST_F(StoreMap, RemoveClearAndReset) {
  write_file(file, R"({"kept": 1, "theme": "light"})");
  auto store = open({{"theme", "dark"}, {"size", 12}});
  // The file's values win over the defaults; the defaults fill what the file lacks.
  EXPECT_EQ(store->get("theme"), json("light"));
  EXPECT_EQ(store->get("size"), json(12));

  EXPECT_TRUE(store->remove("kept"));
  EXPECT_FALSE(store->remove("kept"));
  EXPECT_FALSE(store->has("kept"));

  // A reset leaves the defaults alone, so theme turns from light to dark; clearing then drops even
  // those.
  store->reset();
  EXPECT_EQ(store->entries(),
            (std::vector<std::pair<std::string, json>>{{"size", 12}, {"theme", "dark"}}));
  store->clear();
  EXPECT_EQ(store->length(), 0u);
}

TEST_F(StoreMap, WritersOnManyThreadsLoseNothing) {
  auto store = open();
  constexpr int kThreads = 8;
  constexpr int kKeys = 200;
  {
    // Leaving this block joins the threads, so the checks below see finished writers.
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        for (int k = 0; k < kKeys; ++k) {
          store->set(std::to_string(t) + "-" + std::to_string(k), k);
          (void)store->get(std::to_string((t + 1) % kThreads) + "-" + std::to_string(k));
          if (k % 50 == 0) (void)store->save();
        }
      });
    }
  }
  EXPECT_EQ(store->length(), static_cast<std::size_t>(kThreads * kKeys));
  // The last save in each loop comes at k = 150, so this one must bring all 8 * 200 = 1600 keys to
  // the file.
  ASSERT_TRUE(store->save());
  EXPECT_EQ(read_json(file).size(), static_cast<std::size_t>(kThreads * kKeys));
}

}  // namespace
