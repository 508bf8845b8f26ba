// VantorelSync: the windowless host, and the hand-over of files chosen in a file manager to the
// program through a private list file and a menu link.
#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <utime.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <regex>

#include "file_probes.h"
#include "fw/gobject.h"
#include "fw/testing/scratch_folder.h"
#include "stand_in_runner.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using fw::testing::ScratchFolder;
using testing::mode_of;
using testing::Outcome;
using testing::read_file;

// Uses the error_code forms, so a folder that does not exist gives an empty list instead of an
// exception. Tests of refused requests rely on this, because the hand-over folder may never have
// been made.
std::vector<fs::path> entries(const fs::path& folder) {
  std::vector<fs::path> found;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    found.push_back(it->path());
  }
  return found;
}

// A copy of the program's folder with the real host in bin/ and, as the main program, a script
// that records its arguments.
class HandOver : public ::testing::Test {
 protected:
  void SetUp() override {
    // The host must lie in bin/ because it looks for the main program one level above, in the tree
    // itself.
    fs::create_directories(tree_ / "bin");
    fs::create_directories(work_);
    fs::copy_file(testing::stand_in("VantorelSync"), host_);
    // The script writes to a .part file and then renames it, so the record appears under its final
    // name only when complete. One line per argument makes an unexpected second argument visible.
    std::ofstream(tree_ / "Vantorel")
        << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << record_.string() << ".part'\nmv '"
        << record_.string() << ".part' '" << record_.string() << "'\n";
    // A stream creates the file without execute permission, and the host could not start it.
    fs::permissions(tree_ / "Vantorel", fs::perms::owner_all);
  }

  // Runs the host copy to its end. The cache variable keeps the lists inside the scratch folder,
  // and the working folder is the one relative arguments are resolved against.
  Outcome hand_over(const std::vector<std::string>& args) {
    return testing::run_program(host_, args, {{"XDG_CACHE_HOME", cache_.string()}}, work_);
  }

  // The one argument the main program was started with.
  std::string started_with() {
    // The host may end before the script has written its record, so this polls for up to five
    // seconds: 500 rounds of 10 ms.
    for (int i = 0; i < 500 && !fs::exists(record_); ++i) g_usleep(10'000);
    return read_file(record_);
  }

  // Must stay the first member: the paths below are built from it in order of declaration, and it
  // is destroyed after them.
  ScratchFolder scratch_;
  fs::path tree_ = scratch_ / "install";
  fs::path host_ = tree_ / "bin" / "VantorelSync";
  fs::path work_ = scratch_ / "work";
  fs::path cache_ = scratch_ / "cache";
  fs::path folder_ = cache_ / "com.app.vantorel" / "hand-over";
  fs::path record_ = scratch_ / "started-with";
};

TEST_F(HandOver, WritesAPrivateListAndStartsTheProgramWithTheLink) {
  // In a link, the characters &, #, + and % would have a meaning of their own. They go into the
  // list file untouched, as the link carries only the list's path.
  const fs::path odd = scratch_ / "a & b #1 +50% é 🙂.png";
  const Outcome outcome = hand_over({"--action", "image-rotate-90-cw", "photo one.png",
                                     "./sub/../two.jpg", odd.string(), "carriage\r.png"});
  ASSERT_EQ(outcome.exit_code, 0) << outcome.err;

  const std::string link = started_with();
  std::smatch match;
  // The whole text must match, so exactly one argument was passed. The character class admits only
  // unreserved characters and percent escapes, so a raw slash or ampersand in the file value
  // fails.
  ASSERT_TRUE(std::regex_match(
      link, match,
      std::regex("vantorel://menu\\?action=image-rotate-90-cw&file=([A-Za-z0-9._~%-]+)\n")))
      << link;
  const fw::GCharPtr decoded(g_uri_unescape_string(match[1].str().c_str(), nullptr));
  const fs::path list = decoded.get();
  EXPECT_EQ(list.parent_path(), folder_);

  // Relative names become absolute against the working folder, and "./sub/../two.jpg" is shortened
  // to two.jpg although no sub folder exists. A carriage return is kept, since only a line feed
  // separates entries.
  EXPECT_EQ(read_file(list), (work_ / "photo one.png").string() + "\n" +
                                 (work_ / "two.jpg").string() + "\n" + odd.string() + "\n" +
                                 (work_ / "carriage\r.png").string() + "\n");
  // List and folders are for the owner alone, including the parent folder the host had to create.
  EXPECT_EQ(mode_of(list), 0600u);
  EXPECT_EQ(mode_of(folder_), 0700u);
  EXPECT_EQ(mode_of(folder_.parent_path()), 0700u);
}

// Equal requests must not share a file, or a second one could replace a list the program has yet
// to read. The paths need not exist, as the host passes them on unchecked.
TEST_F(HandOver, EveryRequestGetsAListOfItsOwn) {
  ASSERT_EQ(hand_over({"--action", "pdf-merge", "/a.pdf", "/b.pdf"}).exit_code, 0);
  ASSERT_EQ(hand_over({"--action", "pdf-merge", "/a.pdf", "/b.pdf"}).exit_code, 0);
  const auto lists = entries(folder_);
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_NE(lists[0], lists[1]);
  for (const auto& list : lists) EXPECT_EQ(read_file(list), "/a.pdf\n/b.pdf\n");
}

// A line feed would split one path into two entries, and 0xff is no valid UTF-8. Both paths are
// dropped with a message while the good one is still handed over with exit code 0. The messages
// show the bytes escaped, as \n and \377, so each stays on one line.
TEST_F(HandOver, LeavesOutPathsTheListCannotCarry) {
  const Outcome outcome =
      hand_over({"--action", "batch-rename", "/ok.txt", "/two\nlines.txt", "/bad\xff.txt"});
  ASSERT_EQ(outcome.exit_code, 0) << outcome.err;
  EXPECT_NE(outcome.err.find("left out a path the list cannot carry: /two\\nlines.txt"),
            std::string::npos)
      << outcome.err;
  EXPECT_NE(outcome.err.find("/bad\\377.txt"), std::string::npos) << outcome.err;
  ASSERT_FALSE(started_with().empty());
  const auto lists = entries(folder_);
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(read_file(lists[0]), "/ok.txt\n");
}

// Exit code 2 is for a command line of the wrong form, 1 for a well-formed request that cannot be
// served. A null err leaves the error text of that row uncompared.
TEST_F(HandOver, RefusedRequestsLeaveNoListAndStartNothing) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    int exit_code;
    const char* err;
  } cases[] = {
      {"unrouted action",
       {"--action", "font-convert", "/a.ttf"},
       1,
       "VantorelSync: unknown action: font-convert\n"},
      {"no files", {"--action", "image-convert"}, 1, "VantorelSync: no files to hand over\n"},
      {"only unusable files", {"--action", "image-convert", "/a\nb"}, 1, nullptr},
      {"no action", {"--action"}, 2, "usage: VantorelSync [--action ID FILE...]\n"},
      {"other arguments", {"--verbose"}, 2, "usage: VantorelSync [--action ID FILE...]\n"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = hand_over(c.args);
    EXPECT_EQ(outcome.exit_code, c.exit_code) << c.name;
    if (c.err) {
      EXPECT_EQ(outcome.err, c.err) << c.name;
    }
  }
  EXPECT_TRUE(entries(folder_).empty());
  EXPECT_FALSE(fs::exists(record_));
}

TEST_F(HandOver, AHandOverFolderOthersCouldReachIsRefused) {
  fs::create_directories(folder_.parent_path());
  const fs::path elsewhere = scratch_ / "elsewhere";
  fs::create_directories(elsewhere);
  const struct {
    const char* name;
    std::function<void()> prepare;
  } cases[] = {
      {"open to others",
       [&] {
         fs::create_directory(folder_);
         // Set in a step of its own because the mode given at creation would depend on the umask.
         fs::permissions(folder_, fs::perms(0755));
       }},
      {"a link", [&] { fs::create_directory_symlink(elsewhere, folder_); }},
      {"a file", [&] { std::ofstream(folder_) << ""; }},
  };
  for (const auto& c : cases) {
    // Clears what the previous row left. For a link this removes the link and not its target, so
    // the elsewhere folder survives for the check at the end.
    fs::remove_all(folder_);
    c.prepare();
    const Outcome outcome = hand_over({"--action", "image-convert", "/a.png"});
    EXPECT_EQ(outcome.exit_code, 1) << c.name;
    EXPECT_TRUE(outcome.err.starts_with("VantorelSync: " + folder_.string()))
        << c.name << ": " << outcome.err;
  }
  // Nothing was written through the link into the folder it points to.
  EXPECT_TRUE(entries(elsewhere).empty());
  EXPECT_FALSE(fs::exists(record_));
}

// When the start fails, no program will ever read the list, so it must not stay behind.
TEST_F(HandOver, WithoutTheProgramTheListIsTakenBack) {
  fs::remove(tree_ / "Vantorel");
  const Outcome outcome = hand_over({"--action", "video-trim", "/clip.mp4"});
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_TRUE(
      outcome.err.starts_with("VantorelSync: cannot start " + (tree_ / "Vantorel").string()))
      << outcome.err;
  EXPECT_TRUE(entries(folder_).empty());
}

TEST_F(HandOver, ListsOlderThanADayAreCleanedUp) {
  fs::create_directories(folder_.parent_path());
  fs::create_directory(folder_);
  // The folder is prepared with mode 0700, because the host refuses one that others can reach.
  fs::permissions(folder_, fs::perms::owner_all);
  const fs::path old_list = folder_ / "list-old123";
  const fs::path recent_list = folder_ / "list-new123";
  const fs::path other = folder_ / "notes.txt";
  for (const auto& path : {old_list, recent_list, other}) std::ofstream(path) << "/x\n";
  // Two days is well past the limit of one. The notes file is made just as old but lacks the list-
  // prefix, so age alone is not enough for removal.
  const time_t two_days_ago = std::time(nullptr) - 2 * 24 * 60 * 60;
  const utimbuf times{two_days_ago, two_days_ago};
  ::utime(old_list.c_str(), &times);
  ::utime(other.c_str(), &times);

  ASSERT_EQ(hand_over({"--action", "audio-convert", "/a.mp3"}).exit_code, 0);
  EXPECT_FALSE(fs::exists(old_list));
  EXPECT_TRUE(fs::exists(recent_list));
  EXPECT_TRUE(fs::exists(other));
}

// Without arguments it is the extension host: named VantorelSync, no window, running until a
// termination signal ends it cleanly.
TEST(SyncHost, RunsUntilTerminatedAndEndsCleanly) {
  std::string program = testing::stand_in("VantorelSync").string();
  char* argv[] = {program.data(), nullptr};
  GPid pid = 0;
  // Without DISPLAY the host has no X display to rely on, which shows that it needs none. The
  // unset call takes over the list it is given and returns it, so one owner frees it.
  const fw::GStrvPtr envp(g_environ_unsetenv(g_get_environ(), "DISPLAY"));
  // The flag keeps the process a direct child that waitpid can watch. Without it GLib would start
  // it through an intermediate process.
  ASSERT_TRUE(g_spawn_async(nullptr, argv, envp.get(), G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr,
                            &pid, nullptr));
  g_usleep(300'000);
  int status = 0;
  // With WNOHANG, 0 means that the child exists and has not ended after 300 ms.
  EXPECT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the host ended by itself";
  EXPECT_EQ(read_file("/proc/" + std::to_string(pid) + "/comm"), "VantorelSync\n");

  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  pid_t ended = 0;
  // Polls for up to five seconds instead of blocking, so a host that ignores the signal fails the
  // test and does not hang it.
  for (int i = 0; i < 500 && ended == 0; ++i) {
    ended = ::waitpid(pid, &status, WNOHANG);
    if (ended == 0) g_usleep(10'000);
  }
  ASSERT_EQ(ended, pid) << "the host did not end on SIGTERM";
  // This is false for a process killed by the signal itself, so the host has to catch SIGTERM and
  // leave by its own exit.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace vantorel
