/*
 * Checks when a log file is moved aside, what name it gets, and that no earlier log is lost on the
 * way. The tests build files in a scratch folder, run the rotation with a fixed clock, and then
 * look at the names, sizes and first bytes left on disk. Rotation comes before opening the file
 * sink, which then either appends to the file that stayed or starts a new one.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "fw/log.h"
#include "fw/testing/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// Five MiB: 5 * 1024 * 1024 bytes.
constexpr std::uintmax_t kMax = 5'242'880;

// A file of the given size whose first bytes tell it apart from the others.
void make_file(const fs::path& path, std::uintmax_t size, const std::string& marker) {
  // The temporary stream is closed at the end of this statement, so the marker is on disk before
  // the size is set. Resizing then pads with zero bytes or cuts: size 0 leaves an empty file
  // without its marker.
  std::ofstream(path) << marker;
  fs::resize_file(path, size);
}

std::string head(const fs::path& path, std::size_t n) {
  std::ifstream in(path);
  // A file shorter than `n` leaves the rest as null characters, so the result has `n` characters
  // in any case and a short file fails the comparison.
  std::string text(n, '\0');
  in.read(text.data(), static_cast<std::streamsize>(n));
  return text;
}

std::set<std::string> names_in(const fs::path& folder) {
  // Directory order is unspecified, so a set makes the comparison independent of it. Subfolders
  // are listed by name but not entered.
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

class LogRotation : public ::testing::Test {
 protected:
  // The time is captured by value, so the clock stays valid after the caller's variable is gone
  // and gives the same answer however often it is asked.
  fw::log::Clock clock_at(system_clock::time_point when) {
    return [when] { return when; };
  }
  fw::testing::ScratchFolder scratch_{"log-rotation"};
  // Initialised from `scratch_`, so it must stay declared after it.
  fs::path folder = scratch_.path();
  // 2025-01-31 14:05:09.750 UTC
  system_clock::time_point now =
      sys_days{year{2025} / January / 31} + hours{14} + minutes{5} + seconds{9} + milliseconds{750};
};

TEST_F(LogRotation, SizeDecidesWhetherTheFileMoves) {
  struct Case {
    std::uintmax_t size;
    bool rotates;
  };
  // The limit itself is still allowed: 5242880 bytes stay and 5242881 move. After a move only the
  // stamped name is left, so rotation does not create the new "App.log" itself. The 750 ms in the
  // clock are cut, giving 14-05-09.
  for (const auto& c : {Case{0, false}, Case{kMax - 1, false}, Case{kMax, false},
                        Case{kMax + 1, true}, Case{kMax * 3, true}}) {
    SCOPED_TRACE(c.size);
    // Start from an empty folder for each size, or the file rotated by one case would show up in
    // the names of the next.
    fs::remove_all(folder);
    fs::create_directory(folder);
    make_file(folder / "App.log", c.size, "MARK");

    ASSERT_TRUE(fw::log::rotate_log_file(folder, "App", kMax, clock_at(now)));

    const auto rotated = folder / "App_2025-01-31_14-05-09.log";
    if (c.rotates) {
      EXPECT_EQ(names_in(folder), (std::set<std::string>{"App_2025-01-31_14-05-09.log"}));
      EXPECT_EQ(fs::file_size(rotated), c.size);
      EXPECT_EQ(head(rotated, 4), "MARK");
    } else {
      EXPECT_EQ(names_in(folder), (std::set<std::string>{"App.log"}));
      EXPECT_EQ(fs::file_size(folder / "App.log"), c.size);
    }
  }
}

TEST_F(LogRotation, FileAtTheLimitStaysAndIsAppendedTo) {
  const auto file = folder / "App.log";
  make_file(file, kMax, "KEEP");
  ASSERT_TRUE(fw::log::rotate_log_file(folder, "App", kMax, clock_at(now)));
  auto sink = fw::log::make_file_sink(file);
  ASSERT_TRUE(sink) << sink.error();
  (*sink)->write(fw::log::Record{}, "next");
  // "next" and its newline add 5 bytes. The size is read while the sink is still open, so a line
  // must reach the file during `write` and not wait in a buffer.
  EXPECT_EQ(fs::file_size(file), kMax + 5);
  EXPECT_EQ(head(file, 4), "KEEP");
}

TEST_F(LogRotation, NewLogBeginsEmptyAfterRotation) {
  const auto file = folder / "App.log";
  make_file(file, kMax + 1, "OLD!");
  ASSERT_TRUE(fw::log::rotate_log_file(folder, "App", kMax, clock_at(now)));
  auto sink = fw::log::make_file_sink(file);
  ASSERT_TRUE(sink) << sink.error();
  (*sink)->write(fw::log::Record{}, "fresh");
  // "fresh" and a newline make 6 bytes; any remainder of the old log would make it larger.
  EXPECT_EQ(fs::file_size(file), 6u);
}

// A missing log is a success, and rotation must not leave an empty file behind.
TEST_F(LogRotation, NoFileMeansNothingToDo) {
  ASSERT_TRUE(fw::log::rotate_log_file(folder, "App", kMax, clock_at(now)));
  EXPECT_TRUE(names_in(folder).empty());
}

// Only the user may list the log folder, also one that an older version made open to others.
TEST_F(LogRotation, TheLogFolderIsMadeAndKeptPrivate) {
  // With a mask of 0 the system removes no permission bits, so the 0700 checked below has to come
  // from the rotation code and not from the environment of the test run.
  const auto old_mask = ::umask(0);
  const auto nested = folder / "a" / "b" / "logs";
  ASSERT_TRUE(fw::log::rotate_log_file(nested, "App", kMax, clock_at(now)));
  const auto open_one = folder / "open";
  fs::create_directory(open_one);
  ::chmod(open_one.c_str(), 0755);
  ASSERT_TRUE(fw::log::rotate_log_file(open_one, "App", kMax, clock_at(now)));
  ::umask(old_mask);
  for (const auto& logs : {nested, open_one}) {
    // `lstat` does not follow links, so a symbolic link in place of the folder would fail the
    // directory check.
    struct stat info {};
    ASSERT_EQ(::lstat(logs.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode)) << logs;
    EXPECT_EQ(info.st_mode & 0777, 0700u) << logs;
  }
}

// The newest log gets the plain stamped name, and the file that held it moves to ".bak". The
// markers show which content ended up where.
TEST_F(LogRotation, ExistingRotatedNameIsMovedToBakFirst) {
  make_file(folder / "App_2025-01-31_14-05-09.log", 10, "EARLIER");
  make_file(folder / "App.log", kMax + 1, "LATEST");
  ASSERT_TRUE(fw::log::rotate_log_file(folder, "App", kMax, clock_at(now)));
  EXPECT_EQ(names_in(folder), (std::set<std::string>{"App_2025-01-31_14-05-09.log",
                                                     "App_2025-01-31_14-05-09.log.bak"}));
  EXPECT_EQ(head(folder / "App_2025-01-31_14-05-09.log", 6), "LATEST");
  EXPECT_EQ(head(folder / "App_2025-01-31_14-05-09.log.bak", 7), "EARLIER");
}

// A ".bak" is a rotated log too: a further clash in the same second must not overwrite it.
TEST_F(LogRotation, TakenBakNameIsNeverOverwritten) {
  make_file(folder / "App_2025-01-31_14-05-09.log.bak", 10, "FIRST");
  make_file(folder / "App_2025-01-31_14-05-09.log", 10, "SECOND");
  make_file(folder / "App.log", kMax + 1, "THIRD");
  ASSERT_TRUE(fw::log::rotate_log_file(folder, "App", kMax, clock_at(now)));
  EXPECT_EQ(head(folder / "App_2025-01-31_14-05-09.log.bak", 5), "FIRST");
  // With ".bak" taken, the file being displaced goes on to ".bak.2", while the older backup keeps
  // its name.
  EXPECT_EQ(head(folder / "App_2025-01-31_14-05-09.log.bak.2", 6), "SECOND");
  EXPECT_EQ(head(folder / "App_2025-01-31_14-05-09.log", 5), "THIRD");
}

TEST_F(LogRotation, EarlierRotatedFilesSurviveManyRotations) {
  const char* const stamps[] = {
      "App_2025-01-31_14-05-09.log", "App_2025-02-01_14-05-10.log", "App_2025-02-02_14-05-11.log",
      "App_2025-02-03_14-05-12.log", "App_2025-02-04_14-05-13.log",
  };
  std::set<std::string> expected;
  for (int start = 0; start < 5; ++start) {
    make_file(folder / "App.log", kMax + 1, "RUN" + std::to_string(start));
    // Moves day and second together: for `start` = 1 the time is February 1, 14:05:10, which
    // matches the second stamp.
    const auto when = now + days{start} + seconds{start};
    ASSERT_TRUE(fw::log::rotate_log_file(folder, "App", kMax, clock_at(when)));
    expected.insert(stamps[start]);
    EXPECT_EQ(names_in(folder), expected);
    EXPECT_EQ(head(folder / stamps[start], 4), "RUN" + std::to_string(start));
  }
}

TEST_F(LogRotation, ErrorsNameThePathAndTheCause) {
  // A name too long for the file system makes the move fail even for root.
  const std::string long_name(240, 'n');
  make_file(folder / (long_name + ".log"), kMax + 1, "X");
  // The current name has 240 + 4 = 244 characters and fits the usual limit of 255. The stamp adds
  // 20, so the target would need 264 and the move fails. The log must then still be under its old
  // name.
  auto status = fw::log::rotate_log_file(folder, long_name, kMax, clock_at(now));
  ASSERT_FALSE(status);
  EXPECT_NE(status.error().find(long_name), std::string::npos) << status.error();
  EXPECT_NE(status.error().find("too long"), std::string::npos) << status.error();
  EXPECT_TRUE(fs::exists(folder / (long_name + ".log")));

  // A log "file" whose size cannot be read.
  fs::create_directory(folder / "Dir.log");
  status = fw::log::rotate_log_file(folder, "Dir", kMax, clock_at(now));
  ASSERT_FALSE(status);
  EXPECT_NE(status.error().find((folder / "Dir.log").string()), std::string::npos)
      << status.error();

  // A folder that cannot be created under a plain file.
  make_file(folder / "plain", 1, "x");
  status = fw::log::rotate_log_file(folder / "plain" / "logs", "App", kMax, clock_at(now));
  ASSERT_FALSE(status);
  EXPECT_NE(status.error().find((folder / "plain" / "logs").string()), std::string::npos)
      << status.error();
}

TEST_F(LogRotation, MoveRefusedByTheFolderIsAnError) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write into a read-only folder";
  make_file(folder / "App.log", kMax + 1, "X");
  // Without write permission the file can still be found and measured, but not renamed. The
  // expected failure also means that keeping the folder private must not give the owner write
  // permission back.
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  const auto status = fw::log::rotate_log_file(folder, "App", kMax, clock_at(now));
  // Restored before the assertions, because a failing `ASSERT` leaves the test at once and would
  // leave the folder read-only.
  fs::permissions(folder, fs::perms::owner_all);
  ASSERT_FALSE(status);
  EXPECT_NE(status.error().find("cannot move"), std::string::npos) << status.error();
  EXPECT_NE(status.error().find((folder / "App.log").string()), std::string::npos);
  EXPECT_TRUE(fs::exists(folder / "App.log"));
}

}  // namespace
