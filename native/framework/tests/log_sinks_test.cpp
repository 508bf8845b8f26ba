/*
 * Checks the places a log line can go: a file, standard output and a callback. The tests hand a
 * sink a record together with its finished line. File and stdout sinks must put out that line plus
 * a newline, while the callback gets the record. The file tests also cover appending, permissions
 * and several writers sharing one file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fw/log.h"
#include "fw/testing/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using fw::log::Level;
using fw::log::Record;

std::vector<std::string> read_lines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  // `getline` drops the newline, and one at the end of the file adds no empty entry.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class LogSinks : public ::testing::Test {
 protected:
  fw::testing::ScratchFolder scratch_{"log-sinks"};
  fs::path folder = scratch_.path();
  Record record{Level::Info, "t", "m", std::chrono::system_clock::time_point{}};
};

TEST_F(LogSinks, FileSinkAppendsOneLinePerRecordToWhatIsThere) {
  const auto file = folder / "App.log";
  // The temporary stream closes here, so the old line is in the file before the sink opens it.
  std::ofstream(file) << "old line\n";
  {
    auto sink = fw::log::make_file_sink(file);
    ASSERT_TRUE(sink) << sink.error();
    (*sink)->write(record, "first");
    (*sink)->write(record, "second");
  }
  EXPECT_EQ(read_lines(file), (std::vector<std::string>{"old line", "first", "second"}));
}

// The log tells what the user worked on: no other user may read it, also not a file that an
// older version left readable.
TEST_F(LogSinks, FileSinkKeepsTheFileTheUsersAlone) {
  const auto fresh = folder / "new.log";
  const auto old_file = folder / "old.log";
  std::ofstream(old_file) << "old line\n";
  ::chmod(old_file.c_str(), 0644);
  // A mask of 0 takes no bits away, so a file created with wider permissions would show them. Both
  // sinks are made under it: one creates its file, the other has to tighten an existing 0644 to
  // 0600 without losing the content.
  const auto old_mask = ::umask(0);
  auto made = fw::log::make_file_sink(fresh);
  auto kept = fw::log::make_file_sink(old_file);
  ::umask(old_mask);
  ASSERT_TRUE(made) << made.error();
  ASSERT_TRUE(kept) << kept.error();
  for (const auto& file : {fresh, old_file}) {
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << file;
  }
  EXPECT_EQ(read_lines(old_file), std::vector<std::string>{"old line"});
}

TEST_F(LogSinks, FileSinkThatCannotOpenNamesThePath) {
  // The parent folder does not exist, and the sink is expected to report that instead of creating
  // it.
  const auto file = folder / "missing" / "App.log";
  auto sink = fw::log::make_file_sink(file);
  ASSERT_FALSE(sink);
  EXPECT_NE(sink.error().find(file.string()), std::string::npos) << sink.error();
}

// Two sinks on one file stand for two writers (threads or processes) sharing the log: every
// line must come out whole.
TEST_F(LogSinks, ConcurrentWritersNeverInterleaveWithinALine) {
  const auto file = folder / "shared.log";
  auto first = fw::log::make_file_sink(file);
  auto second = fw::log::make_file_sink(file);
  ASSERT_TRUE(first && second);
  constexpr int kThreads = 6;
  constexpr int kRecords = 400;
  {
    std::vector<std::jthread> writers;
    for (int t = 0; t < kThreads; ++t) {
      // Even threads share one sink and odd threads the other, so the test covers contention
      // inside a sink as well as between two separately opened ones.
      auto sink = t % 2 == 0 ? *first : *second;
      writers.emplace_back([sink, t] {
        // Long lines make a torn write far more likely to show.
        const std::string body(2000, static_cast<char>('a' + t));
        for (int i = 0; i < kRecords; ++i) sink->write(Record{}, body);
      });
    }
  }
  const auto lines = read_lines(file);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kRecords));
  for (const auto& line : lines) {
    // A whole line is 2000 copies of one letter. The length finds lines that were cut or joined,
    // and the next check finds letters of two threads mixed in a line of the right length. It
    // calls `front`, which needs the line to be non-empty.
    ASSERT_EQ(line.size(), 2000u);
    ASSERT_EQ(line.find_first_not_of(line.front()), std::string::npos);
  }
}

TEST_F(LogSinks, StdoutSinkWritesTheLineAndANewline) {
  // Made before the capture starts, so the sink has to write to whatever standard output is at the
  // time of the write.
  auto sink = fw::log::make_stdout_sink();
  ::testing::internal::CaptureStdout();
  sink->write(record, "[x] line one");
  sink->write(record, "line two");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[x] line one\nline two\n");
}

TEST_F(LogSinks, CallbackSinkGetsTheRecord) {
  std::vector<std::pair<Level, std::string>> seen;
  auto sink =
      fw::log::make_callback_sink([&](const Record& r) { seen.emplace_back(r.level, r.message); });
  // The record and the line differ on purpose: seeing "careful" shows that the callback works from
  // the record's message.
  sink->write(Record{Level::Warn, "t", "careful", {}}, "ignored line");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].first, Level::Warn);
  EXPECT_EQ(seen[0].second, "careful");
}

}  // namespace
