/*
 * Checks how a store reads, replaces and protects its file. Autosave is off throughout, so the
 * file changes only when a test opens, saves or reloads. Unreadable content is moved aside under a
 * `corrupt` name, and saves go through a temporary file that is renamed into place. Folder
 * listings, inotify events and captured log records show the steps that the store's own results do
 * not.
 */
#include <gtest/gtest.h>
#include <sys/inotify.h>

#include <regex>

#include "fw/store.h"
#include "store_test_support.h"

namespace {

using namespace store_test;
using nlohmann::json;
using Entries = std::vector<std::pair<std::string, json>>;

// Without autosave no background write can add files, events or log records while a test is
// looking at them.
fw::StoreOptions manual() {
  fw::StoreOptions options;
  options.autosave.reset();
  return options;
}

class StoreFile : public StoreTest {
 protected:
  std::shared_ptr<fw::Store> open(const fs::path& path) {
    auto store = fw::Store::open(path, manual());
    EXPECT_TRUE(store) << store.error();
    return store ? *store : nullptr;
  }
  // Finds files set aside for `data.bin` directly in the test folder; those in subfolders are not
  // seen.
  std::vector<fs::path> kept_aside() {
    std::vector<fs::path> kept;
    for (const auto& name : names_in(folder)) {
      if (name.starts_with("data.bin.corrupt-")) kept.push_back(folder / name);
    }
    return kept;
  }
};

TEST_F(StoreFile, AnUnreadableFileIsKeptAsideAndTheStoreOpensEmpty) {
  struct Case {
    const char* name;
    std::string content;
  };
  // The contents fail in two ways: some are not valid JSON text, and others, such as `null` or a
  // list, are valid but not an object. An empty file counts as unreadable, unlike a missing one.
  const Case cases[] = {
      {"not JSON", "name=secret-ann; uid=abc"},
      {"cut off mid-write", R"({"name": "secret-ann", "uid": "V1StGXR8_Z5jdHi6B-my)"},
      {"a list", R"(["secret-ann", 1])"},
      {"a text", R"("secret-ann")"},
      {"null", "null"},
      {"empty", ""},
      {"not UTF-8", "{\"name\": \"secret-\xff\xfe\"}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own folder, so the listing below holds only what this open left there.
    const auto dir = folder / c.name;
    fs::create_directory(dir);
    const auto path = dir / "data.bin";
    write_file(path, c.content);
    LogCapture log;

    auto store = open(path);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->length(), 0u);

    const auto names = names_in(dir);
    // Exactly one name means the file was moved, not copied: `data.bin` itself is gone until the
    // next save.
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(std::regex_match(names[0], std::regex(R"(data\.bin\.corrupt-\d{8}T\d{6}Z)")))
        << names[0];
    EXPECT_EQ(read_file(dir / names[0]), c.content);

    const auto records = log.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, fw::log::Level::Error);
    EXPECT_NE(records[0].message.find(path.string()), std::string::npos) << records[0].message;
    EXPECT_NE(records[0].message.find(names[0]), std::string::npos) << records[0].message;
    // The record names both paths but must not quote the content, which may be private; the word
    // `secret` in the samples would reveal a leak.
    EXPECT_EQ(records[0].message.find("secret"), std::string::npos) << records[0].message;

    // The first save writes a new file; what was kept aside stays.
    store->set("uid", "new");
    ASSERT_TRUE(store->save());
    EXPECT_EQ(read_json(path), json({{"uid", "new"}}));
    EXPECT_EQ(read_file(dir / names[0]), c.content);
  }
}

TEST_F(StoreFile, AMissingFileOpensEmptyWithoutARecord) {
  LogCapture log;
  // The second path lies in folders that do not exist. Opening must not create them, which the
  // empty listing confirms.
  for (const auto& path : {file, folder / "no" / "such" / "folder" / "data.bin"}) {
    auto store = open(path);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->length(), 0u);
  }
  EXPECT_TRUE(names_in(folder).empty());
  EXPECT_TRUE(log.records().empty());
}

TEST_F(StoreFile, SaveWritesTheWholeMapIndentedAndCreatesFolders) {
  const auto path = folder / "a" / "b" / "data.bin";
  auto store = open(path);
  store->set("b", json::array({true}));
  store->set("a", 1);
  ASSERT_TRUE(store->save());
  // Keys come out sorted although `b` was set first, with two blanks per level and no final
  // newline.
  EXPECT_EQ(read_file(path), "{\n  \"a\": 1,\n  \"b\": [\n    true\n  ]\n}");

  // A save writes the current map rather than merging into the file, so a removed key disappears
  // from it.
  store->remove("b");
  ASSERT_TRUE(store->save());
  EXPECT_EQ(read_json(path), json({{"a", 1}}));
}

TEST_F(StoreFile, SaveNeverWritesTheFileInPlace) {
  write_file(file, R"({"old": true})");
  auto store = open(file);
  store->set("big", std::string(256 * 1024, 'x'));
  // Starts after the old file is written, so the events come from the save alone.
  FolderWatch watch(folder);

  ASSERT_TRUE(store->save());

  std::string temporary;
  for (const auto& event : watch.events()) {
    // Masking out IN_MOVED_TO must leave nothing: creating, opening or modifying `data.bin`
    // directly would leave another bit set.
    if (event.name == "data.bin") {
      // Readers only ever see a complete file: it appears whole through a rename.
      EXPECT_EQ(event.mask & ~IN_MOVED_TO, 0u) << std::hex << event.mask;
    } else if (event.mask & IN_CREATE) {
      temporary = event.name;
    }
  }
  // The temporary file lies in the same folder as its target, so the rename stays within one file
  // system and can replace the old file in one step.
  EXPECT_TRUE(temporary.starts_with("data.bin.tmp-")) << temporary;
  EXPECT_EQ(watch.renamed_to("data.bin"), 1);
  EXPECT_EQ(names_in(folder), (std::vector<std::string>{"data.bin"}));
  EXPECT_EQ(read_json(file)["big"].get<std::string>().size(), 256u * 1024);
}

TEST_F(StoreFile, AFailedSaveReportsItAndLeavesNoTemporaryFile) {
  {
    // A file where a folder must be made.
    write_file(folder / "blocker", "x");
    const auto path = folder / "blocker" / "data.bin";
    auto store = open(path);
    store->set("k", 1);
    auto saved = store->save();
    ASSERT_FALSE(saved);
    EXPECT_TRUE(saved.error().starts_with("failed to save store " + path.string() + ": "))
        << saved.error();
    // The values stay, and the next save once the cause is gone writes them.
    fs::remove(folder / "blocker");
    ASSERT_TRUE(store->save());
    EXPECT_EQ(read_json(path), json({{"k", 1}}));
    // Clears the folder for the next block, which expects `data.bin` to be the only name in it.
    fs::remove_all(folder / "blocker");
  }
  {
    // The rename cannot replace a folder that took the file's name.
    auto store = open(file);
    store->set("k", 1);
    // Here the failure comes only at the rename, after the temporary file has been written, so
    // this block covers its removal. The single name left in the listing is the folder itself.
    fs::create_directories(file / "inside");
    auto saved = store->save();
    ASSERT_FALSE(saved);
    EXPECT_TRUE(saved.error().starts_with("failed to save store " + file.string() + ": "))
        << saved.error();
    EXPECT_EQ(names_in(folder), (std::vector<std::string>{"data.bin"}));
    EXPECT_EQ(store->get("k"), json(1));
    fs::remove_all(file);
  }
}

// A save cut short by a crash leaves its temporary file: the next start removes it, however
// soon that start comes, and touches nothing of other stores.
TEST_F(StoreFile, OpeningRemovesEveryLeftoverOfInterruptedWritesOfThatStore) {
  // One leftover is given an age of five minutes and another stays fresh; both must go, so age
  // cannot decide. The file of `other.bin` is just as old and must stay.
  const auto old_time = fs::file_time_type::clock::now() - std::chrono::minutes(5);
  for (const auto* name : {"data.bin.tmp-0123456789ab", "other.bin.tmp-0123456789ab"}) {
    write_file(folder / name, "{");
    fs::last_write_time(folder / name, old_time);
  }
  write_file(folder / "data.bin.tmp-just-now", "{");
  write_file(file, R"({"k": 1})");

  auto store = open(file);
  ASSERT_NE(store, nullptr);

  EXPECT_EQ(names_in(folder), (std::vector<std::string>{"data.bin", "other.bin.tmp-0123456789ab"}));
  EXPECT_EQ(store->get("k"), json(1));
}

TEST_F(StoreFile, ReloadMergesTheFileIntoTheMap) {
  auto store = open(file);
  store->set("only-in-memory", 1);
  store->set("both", "memory");
  // For a key on both sides the file wins, so `both` changes from `memory` to `file`. Keys known
  // only to the map survive the reload.
  write_file(file, R"({"both": "file", "only-in-file": [2]})");

  ASSERT_TRUE(store->reload());

  EXPECT_EQ(store->entries(),
            (Entries{{"both", "file"}, {"only-in-file", json::array({2})}, {"only-in-memory", 1}}));
}

TEST_F(StoreFile, AFailedReloadLeavesTheMapAsItWas) {
  auto store = open(file);
  store->set("k", "v");
  {
    // The store has never been saved, so there is no file yet; unlike opening, reloading treats
    // that as an error.
    auto reloaded = store->reload();
    ASSERT_FALSE(reloaded);
    EXPECT_EQ(reloaded.error(),
              "failed to reload store " + file.string() + ": No such file or directory");
  }
  // The first content is cut off, the second is valid JSON but not an object; both are refused
  // before the map is changed.
  for (const auto* content : {"{\"k\": ", "[1]"}) {
    SCOPED_TRACE(content);
    write_file(file, content);
    LogCapture log;
    auto reloaded = store->reload();
    ASSERT_FALSE(reloaded);
    EXPECT_EQ(store->entries(), (Entries{{"k", "v"}}));
    // The next save replaces the file, so its content goes aside first.
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(log.records().size(), 1u);
  }
  // Two unreadable files within a second get different names.
  const auto kept = kept_aside();
  // The name's time stamp is only precise to the second, so two quick failures could share it. A
  // clash that overwrote the first file would leave one name here, and the differing contents
  // confirm that both were kept.
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_NE(read_file(kept[0]), read_file(kept[1]));
}

}  // namespace
