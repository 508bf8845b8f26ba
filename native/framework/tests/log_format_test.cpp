#include <gtest/gtest.h>

#include <chrono>
#include <regex>

#include "fw/log.h"

namespace {

using namespace std::chrono;
using fw::log::Level;
using fw::log::Record;

system_clock::time_point utc(int y, unsigned mo, unsigned d, int h, int mi, int s, int ms = 0) {
  return sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s} +
         milliseconds{ms};
}

TEST(LogFormat, ExactLines) {
  struct Case {
    Record record;
    std::string line;
  };
  const Case cases[] = {
      {{Level::Info, "app_lib", "Starting App", utc(2025, 1, 31, 14, 5, 9)},
       "[2025-01-31][14:05:09][app_lib][INFO] Starting App"},
      // Fractions of a second are cut, never rounded up into the next second.
      {{Level::Error, "t", "boom", utc(1999, 12, 31, 23, 59, 59, 999)},
       "[1999-12-31][23:59:59][t][ERROR] boom"},
      {{Level::Warn, "webview", "", utc(2024, 2, 29, 0, 0, 0)},
       "[2024-02-29][00:00:00][webview][WARN] "},
      {{Level::Debug, "x", "a [b] c", utc(2030, 7, 4, 9, 8, 7)},
       "[2030-07-04][09:08:07][x][DEBUG] a [b] c"},
      {{Level::Trace, "x", "t", utc(1970, 1, 1, 0, 0, 0)}, "[1970-01-01][00:00:00][x][TRACE] t"},
  };
  for (const auto& c : cases) EXPECT_EQ(fw::log::format_record(c.record), c.line);
}

// A value that carries line breaks or terminal controls must not be able to write a record of
// its own (a forged "[...][ERROR]" line) or rewrite what a terminal shows.
TEST(LogFormat, ControlCharactersInValuesAreEscapedSoOneRecordIsOneLine) {
  struct Case {
    std::string message;
    std::string shown;
  };
  const Case cases[] = {
      {"action=x\n[2025-01-31][14:05:09][app_lib][ERROR] FORGED",
       "action=x\\n[2025-01-31][14:05:09][app_lib][ERROR] FORGED"},
      {"a\r\nb\tc", "a\\r\\nb\\tc"},
      {std::string("nul\0here", 8), "nul\\x00here"},
      {"\x1b[2Kgone\x7f", "\\x1b[2Kgone\\x7f"},
      // NEL and the Unicode separators end lines for some readers; other text stays as it is.
      {"x\xc2\x85y\xe2\x80\xa8z\xe2\x80\xa9", "x\\u0085y\\u2028z\\u2029"},
      {"caf\xc3\xa9 \xe2\x80\x94 \\n", "caf\xc3\xa9 \xe2\x80\x94 \\n"},
  };
  const auto when = utc(2025, 1, 31, 14, 5, 9);
  for (const auto& c : cases) {
    const auto line = fw::log::format_record({Level::Info, "webview:a\nb", c.message, when});
    EXPECT_EQ(line, "[2025-01-31][14:05:09][webview:a\\nb][INFO] " + c.shown);
    EXPECT_EQ(line.find('\n'), std::string::npos);
  }
}

TEST(LogFormat, CurrentTimeMatchesTheLineShape) {
  const Record record{Level::Info, "app_lib", "hello", system_clock::now()};
  const std::regex shape(R"(\[\d{4}-\d{2}-\d{2}\]\[\d{2}:\d{2}:\d{2}\]\[app_lib\]\[INFO\] hello)");
  EXPECT_TRUE(std::regex_match(fw::log::format_record(record), shape))
      << fw::log::format_record(record);
}

}  // namespace
