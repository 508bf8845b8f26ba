// Watches: events for the page, kept inside the scope, ended by unwatch or the window.
#include "fs_test_support.h"

namespace fw::fs_test {
namespace {

// Each test of events starts a watch through the plugin, changes the disk directly and then waits
// for events, which the harness gathers in one list. The watch's id gives the event its name,
// which ties an event to its watch. The list is not cleared during a test, so a wait can be met by
// an event that came earlier. That an event is absent is shown by waiting for a later one first
// and then searching the list.
class FsWatchTest : public ::testing::Test {
 protected:
  // A failure is recorded with EXPECT, since ASSERT cannot be used in a function that returns a
  // value. The id is then 0 and the test runs on.
  std::uint64_t watch(const stdfs::path& folder, bool recursive = false,
                      const std::string& label = "main") {
    const auto id =
        fs.call("watch", {{"paths", {folder.native()}}, {"options", {{"recursive", recursive}}}},
                global_scope(), label);
    EXPECT_TRUE(id) << error_of(id);
    return id ? id->get<std::uint64_t>() : 0;
  }

  // The first event of the watch that names `path`.
  std::optional<json> event_for(std::uint64_t id, const stdfs::path& path) {
    return fs.wait_event(fs_watch_event(id), [&](const json& payload) {
      // A match at any position counts, so a rename is found by its new name as well. The type is
      // left to the caller to check.
      for (const auto& named : payload["paths"]) {
        if (named == path.native()) return true;
      }
      return false;
    });
  }

  // Searches the payloads of every watch as text, but only those already received. Call it after
  // waiting for an event that must come later than the unwanted one.
  bool any_event_names(const std::string& fragment) const {
    for (const auto& [name, payload] : fs.events) {
      if (payload.dump().find(fragment) != std::string::npos) return true;
    }
    return false;
  }

  Tree tree;
  Harness fs{tree};
};

TEST_F(FsWatchTest, CreationChangeAndRemovalReachThePage) {
  const auto folder = tree.home / "watched";
  stdfs::create_directories(folder);
  const auto id = watch(folder);
  const auto file = folder / "new.txt";

  Tree::write(file, "one");
  const auto created = event_for(id, file);
  ASSERT_TRUE(created);
  EXPECT_EQ((*created)["type"], "create");

  stdfs::remove(file);
  // event_for would return the creation again, as that event is still in the list and names the
  // same file. The type has to be part of the condition.
  const auto removed = fs.wait_event(fs_watch_event(id), [&](const json& payload) {
    return payload["type"] == "remove" && payload["paths"][0] == file.native();
  });
  EXPECT_TRUE(removed);
}

TEST_F(FsWatchTest, RenamesInsideTheFolderNameBothPaths) {
  const auto folder = tree.home / "renames";
  // The file is there before the watch starts, so the rename is the first change the watch can
  // see.
  Tree::write(folder / "before.txt", "x");
  const auto id = watch(folder);
  stdfs::rename(folder / "before.txt", folder / "after.txt");
  const auto renamed = event_for(id, folder / "after.txt");
  ASSERT_TRUE(renamed);
  // The order matters: the old path comes first, then the new one.
  EXPECT_EQ(*renamed,
            (json{{"type", "rename"},
                  {"paths", {(folder / "before.txt").native(), (folder / "after.txt").native()}}}));
}

TEST_F(FsWatchTest, HiddenEntriesNeverReachThePage) {
  const auto folder = tree.home / "project";
  stdfs::create_directories(folder);
  const auto id = watch(folder, true);
  // A hidden file, then one the page may see: once the second arrives, the first was dropped.
  Tree::write(folder / ".swap", "x");
  stdfs::rename(folder / ".swap", folder / "saved.txt");
  const auto saved = event_for(id, folder / "saved.txt");
  ASSERT_TRUE(saved);
  EXPECT_EQ((*saved)["type"], "create");  // a rename from a hidden name is a creation
  EXPECT_FALSE(any_event_names(".swap"));
}

TEST_F(FsWatchTest, RecursiveWatchesFollowNewFolders) {
  const auto folder = tree.home / "tree";
  stdfs::create_directories(folder / "existing");
  const auto id = watch(folder, true);

  Tree::write(folder / "existing/inner.txt", "x");
  // This folder was there when the watch began, unlike the one created next.
  EXPECT_TRUE(event_for(id, folder / "existing/inner.txt"));

  stdfs::create_directories(folder / "later");
  ASSERT_TRUE(event_for(id, folder / "later"));
  // The new folder's monitor is added asynchronously: write until an event shows it is there.
  bool seen = false;
  // Each try writes a new name, f0, f1 and so on, because a file written before the monitor is in
  // place may give no event. With 50 tries of 200 ms the wait ends after about ten seconds.
  for (int attempt = 0; attempt < 50 && !seen; ++attempt) {
    const auto file = folder / "later" / ("f" + std::to_string(attempt));
    Tree::write(file, "x");
    seen = fs.wait_event(
                 fs_watch_event(id),
                 [&](const json& payload) { return payload["paths"][0] == file.native(); }, 200ms)
               .has_value();
  }
  EXPECT_TRUE(seen);
}

TEST_F(FsWatchTest, UnwatchAndAClosedWindowEndTheEvents) {
  const auto first = tree.home / "first";
  const auto second = tree.home / "second";
  const auto third = tree.home / "third";
  for (const auto& folder : {first, second, third}) stdfs::create_directories(folder);
  const auto ended = watch(first);
  // This watch belongs to another window, so closing that window must end it and leave the watches
  // of "main" running.
  const auto closed = watch(second, false, "app");
  const auto kept = watch(third);

  ASSERT_TRUE(fs.call("unwatch", {{"rid", ended}}));
  // The first unwatch gave up the id, so a second one finds nothing under it.
  EXPECT_EQ(error_of(fs.call("unwatch", {{"rid", ended}})),
            "invalid resource id " + std::to_string(ended));
  fs.plugin->window_closed("app");

  // Events of one inotify queue arrive in order: once the third folder's event is in, the
  // first two would have been too.
  Tree::write(first / "a", "x");
  Tree::write(second / "b", "x");
  Tree::write(third / "c", "x");
  ASSERT_TRUE(event_for(kept, third / "c"));
  // The names carry the watch ids, so comparing names is enough to show that neither ended watch
  // reported anything.
  for (const auto& [name, payload] : fs.events) {
    EXPECT_NE(name, fs_watch_event(ended));
    EXPECT_NE(name, fs_watch_event(closed));
  }
}

// A missing folder fails the call itself, with the system's error number, instead of giving an id
// that would stay silent. An empty list is refused as a bad argument.
TEST_F(FsWatchTest, WatchingWhatDoesNotExistFails) {
  const auto missing = tree.home / "missing";
  EXPECT_EQ(error_of(fs.call("watch", {{"paths", {missing.native()}}})),
            "failed to watch " + missing.native() + ": No such file or directory (os error 2)");
  EXPECT_EQ(error_of(fs.call("watch", {{"paths", json::array()}})),
            "invalid args `paths` for command `watch`: an empty list");
}

}  // namespace
}  // namespace fw::fs_test
