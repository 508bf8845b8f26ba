/*
 * Checks which store object an open or a find gives for a path. Stores are shared by file across
 * the process, so the tests open the same file under several spellings, with other options, after
 * letting go of every handle and from racing threads, and compare pointers to see whether one
 * store came back. Paths and defaults that cannot be used must be refused with an exact message.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "fw/store.h"
#include "store_test_support.h"

namespace {

using namespace store_test;
using nlohmann::json;
using StoreRegistry = StoreTest;

// Turns the automatic save off, so a value that was set stays in memory until something saves it.
fw::StoreOptions manual(json defaults = json::object()) {
  fw::StoreOptions options;
  options.autosave.reset();
  options.defaults = std::move(defaults);
  return options;
}

TEST_F(StoreRegistry, EverySpellingOfOneFileGivesTheSameStore) {
  fs::create_directory(folder / "sub");
  // The link points back at its own parent, so folder/link/data.bin is the same file as
  // folder/data.bin.
  fs::create_directory_symlink(folder, folder / "link");
  auto first = fw::Store::open(file);
  ASSERT_TRUE(first) << first.error();
  (*first)->set("seen", 1);

  for (const auto& spelling :
       {folder / "." / "data.bin", folder / "sub" / ".." / "data.bin", folder / "link" / "data.bin",
        folder / "sub" / ".." / "link" / "." / "data.bin"}) {
    SCOPED_TRACE(spelling.string());
    auto again = fw::Store::open(spelling);
    ASSERT_TRUE(again) << again.error();
    // Equal pointers show the same object; equal values alone could also come from a second store
    // that read the file.
    EXPECT_EQ(again->get(), first->get());
    EXPECT_EQ((*again)->get("seen"), json(1));
    EXPECT_EQ(fw::Store::find(spelling), *first);
  }
}

TEST_F(StoreRegistry, OtherFilesGetOtherStores) {
  auto a = fw::Store::open(file);
  auto b = fw::Store::open(folder / "other.bin");
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->get(), b->get());
  (*a)->set("k", "a");
  EXPECT_FALSE((*b)->has("k"));
}

TEST_F(StoreRegistry, TheFirstOpenersOptionsHold) {
  auto first = fw::Store::open(file, manual({{"theme", "dark"}}));
  ASSERT_TRUE(first);
  auto later = fw::Store::open(file, fw::StoreOptions{});  // autosave, no defaults
  ASSERT_TRUE(later);
  EXPECT_FALSE((*later)->options().autosave.has_value());
  EXPECT_EQ((*later)->get("theme"), json("dark"));
  (*later)->reset();
  // The second opener passed no defaults, so finding theme after the reset shows that the first
  // opener's are still in force.
  EXPECT_EQ((*later)->entries(), (std::vector<std::pair<std::string, json>>{{"theme", "dark"}}));
}

TEST_F(StoreRegistry, AStoreLivesOnWhenEveryHandleIsGone) {
  // Handles are let go between steps of a start; the next opener must find the unsaved values.
  {
    auto handle = fw::Store::open(file, manual());
    ASSERT_TRUE(handle);
    (*handle)->set("hotkey", "Cmd+Alt+S");
  }
  // No file exists, so the value found below can only come from the store kept in memory.
  EXPECT_FALSE(fs::exists(file));
  auto again = fw::Store::open(file);
  ASSERT_TRUE(again);
  EXPECT_EQ((*again)->get("hotkey"), json("Cmd+Alt+S"));
}

TEST_F(StoreRegistry, FindGivesOnlyStoresSomeoneOpened) {
  write_file(file, R"({"a": 1})");
  // The file is on disk, but finding does not open it.
  EXPECT_EQ(fw::Store::find(file), nullptr);
  auto opened = fw::Store::open(file);
  ASSERT_TRUE(opened);
  EXPECT_EQ(fw::Store::find(file), *opened);
}

TEST_F(StoreRegistry, RefusesWhatIsNoAbsoluteFilePath) {
  // Refused are the empty path, relative paths and a path that ends in a slash and so names no
  // file.
  for (const fs::path& path : {fs::path(), fs::path("data.bin"), fs::path("sub/data.bin"),
                               fs::path(folder.string() + "/")}) {
    SCOPED_TRACE(path.string());
    auto store = fw::Store::open(path);
    ASSERT_FALSE(store);
    EXPECT_EQ(store.error(), "store path must be an absolute file path: " + path.string());
  }
  // Here the path is fine and the defaults are an array, which must fail with its own message.
  auto options = manual(json::array({1}));
  auto store = fw::Store::open(file, options);
  ASSERT_FALSE(store);
  EXPECT_EQ(store.error(), "store defaults must be a JSON object");
}

TEST_F(StoreRegistry, OpenersRacingOnANewFileShareOneStore) {
  write_file(file, R"({"n": 0})");
  constexpr int kThreads = 8;
  // Sized up front so that each thread writes only its own slot and no lock is needed.
  std::vector<std::shared_ptr<fw::Store>> got(kThreads);
  {
    std::vector<std::jthread> threads;
    for (int i = 0; i < kThreads; ++i) {
      threads.emplace_back([&, i] {
        auto store = fw::Store::open(file, manual());
        // A failed open leaves the slot null, which the check after the join reports.
        if (store) got[static_cast<std::size_t>(i)] = *store;
      });
    }
  }
  for (const auto& store : got) {
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store, got.front());
  }
}

}  // namespace
