// Answers to a window's requests, served from the fixture web build.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "fw/assets.h"
#include "fw/log.h"
#include "fw_fixture_assets.h"

namespace {

namespace fs = std::filesystem;
using fw::log::Level;

const fs::path kDist = FW_FIXTURE_DIST_DIR;
// The Base64 SHA-256 digest of zero bytes, which a script element with a src and no text of its
// own contributes. The single quotes belong to the policy syntax.
constexpr std::string_view kEmptyScriptHash =
    "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='";

// Opened in binary mode so that comparisons see the bytes as stored. A file that cannot be opened
// yields an empty string, not an error.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return std::move(bytes).str();
}

// Returns a pointer into the response, so the response must outlive its use; nullptr means the
// header is absent. Names are compared with their case, and the first match wins.
const std::string* header(const fw::HttpResponse& response, std::string_view name) {
  for (const auto& [key, value] : response.headers) {
    if (key == name) return &value;
  }
  return nullptr;
}

// Each test runs with the process-wide logger feeding records_, so the log output of a request can
// be counted along with its answer.
class AssetServeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fw::log::Logger::global().reset();
    saved_level_ = fw::log::Logger::global().max_level();
    // The tests count debug records, so the level must let them through. The old level is saved
    // first because the logger is shared by the whole process.
    fw::log::Logger::global().set_max_level(Level::Trace);
    fw::log::Logger::global().start({fw::log::make_callback_sink([this](const auto& record) {
      const std::lock_guard lock(mutex_);
      records_.push_back(record);
    })});
  }
  void TearDown() override {
    // The sink captures this fixture, so the logger is reset before the members it writes to are
    // destroyed.
    fw::log::Logger::global().reset();
    fw::log::Logger::global().set_max_level(saved_level_);
  }

  // Hands over the records so far and leaves the list empty, so that each case in a loop counts
  // its own. It does not wait: the tests rely on a record having reached the sink by the time the
  // request is answered.
  std::vector<fw::log::Record> take_records() {
    const std::lock_guard lock(mutex_);
    return std::exchange(records_, {});
  }
  static long count(const std::vector<fw::log::Record>& records, Level level) {
    return std::ranges::count(records, level, &fw::log::Record::level);
  }

  // The policy expected for a page with at most one hash of its own: the configured directives
  // in their order, "'self'" already present, the shared script hashes, then the page's.
  std::string expected_policy(std::string_view own) const {
    // With an empty own hash the directive ends right after the shared hashes, with no stray
    // space. The configured sources stay in front, so 'self' appears once, and style-src gains no
    // hashes.
    std::string script = "script-src 'self' 'unsafe-inline'";
    for (std::string_view hash : table_.shared_hashes()) script += " " + std::string(hash);
    if (!own.empty()) script += " " + std::string(own);
    return "default-src 'self' blob:; " + script + "; style-src 'unsafe-inline' 'self'";
  }

  fw::AssetTable table_{fw_test::fixture_assets()};
  // 'self' stands first in script-src but second in style-src, so a policy that reordered sources
  // would not match expected_policy.
  fw::Csp policy_{{"default-src", {"'self'", "blob:"}},
                  {"script-src", {"'self'", "'unsafe-inline'"}},
                  {"style-src", {"'unsafe-inline'", "'self'"}}};
  Level saved_level_ = Level::Trace;
  std::mutex mutex_;
  std::vector<fw::log::Record> records_;
};

// Covers the ways a request reaches a file: directly, after dropping a query, fragment or trailing
// slash, after percent-decoding, or through a fallback. "/nested" misses as "nested" and
// "nested.html" before "nested/index.html" is found, hence its 2 misses.
TEST_F(AssetServeTest, AnswersFoundFilesWithTheirBytesTypeAndPolicy) {
  struct Case {
    std::string_view request;
    std::string_view file;  // below the fixture folder
    std::string_view type;
    long misses;  // debug records before the file was found
    bool policy;
  };
  // In "/settings.html?tab=a#b/c?d" everything from the first "?" is dropped, so the later "#",
  // "/" and "?" have no effect. "/data/sample.qqq" is answered as text/html yet carries no policy,
  // so the content type alone does not decide whether the header is sent.
  const Case cases[] = {
      {"/settings.html", "settings.html", "text/html", 0, true},
      {"/settings.html?tab=misc", "settings.html", "text/html", 0, true},
      {"/settings.html#general", "settings.html", "text/html", 0, true},
      {"/settings.html?tab=a#b/c?d", "settings.html", "text/html", 0, true},
      {"/settings.html/", "settings.html", "text/html", 0, true},
      {"/settings", "settings.html", "text/html", 1, true},
      {"/settings/", "settings.html", "text/html", 1, true},
      {"/settings?tab=misc", "settings.html", "text/html", 1, true},
      {"/nested", "nested/index.html", "text/html", 2, true},
      {"/fonts/Open%20Sans/OpenSans-Regular.otf", "fonts/Open Sans/OpenSans-Regular.otf",
       "font/otf", 0, false},
      {"/fonts/Open Sans/OpenSans-Regular.otf", "fonts/Open Sans/OpenSans-Regular.otf", "font/otf",
       0, false},
      {"/fonts/Mono/Mono-Regular.woff2", "fonts/Mono/Mono-Regular.woff2", "font/woff2", 0, false},
      {"/icons/caf%C3%A9.svg", "icons/caf\xc3\xa9.svg", "image/svg+xml", 0, false},
      {"/icons/check.svg", "icons/check.svg", "image/svg+xml", 0, false},
      {"/images/noise.png", "images/noise.png", "image/png", 0, false},
      {"/assets/app-90ab12cd.js", "assets/app-90ab12cd.js", "text/javascript", 0, false},
      {"/assets/index-b7d03e51.css", "assets/index-b7d03e51.css", "text/css", 0, false},
      {"/data/config.json", "data/config.json", "application/json", 0, false},
      {"/data/sample.qqq", "data/sample.qqq", "text/html", 0, false},
      {"/LICENSE", "LICENSE", "application/octet-stream", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    const fw::HttpResponse response = fw::serve_embedded_asset(table_, &policy_, c.request);
    const auto records = take_records();
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.content_type, c.type);
    EXPECT_EQ(response.body, read_file(kDist / c.file));
    EXPECT_EQ(count(records, Level::Debug), c.misses);
    EXPECT_EQ(count(records, Level::Error), 0);
    const std::string* csp = header(response, "Content-Security-Policy");
    if (c.policy) {
      // A fatal check, because the next comparison dereferences the pointer; it ends the whole
      // test, not just this case.
      ASSERT_NE(csp, nullptr);
      // The settings page has one src-only script; the nested page has none.
      const bool has_script = c.file == "settings.html";
      EXPECT_EQ(*csp, expected_policy(has_script ? kEmptyScriptHash : ""));
    } else {
      EXPECT_EQ(csp, nullptr);
    }
  }
}

TEST_F(AssetServeTest, NamesThePathAndTheNextFallbackOnEachMiss) {
  fw::serve_embedded_asset(table_, &policy_, "/nested");
  const auto records = take_records();
  // Fatal, since the checks below index both records. The searched names include their quotes, so
  // "nested" cannot be matched by "nested.html".
  ASSERT_EQ(records.size(), 2u);
  EXPECT_NE(records[0].message.find("\"nested\""), std::string::npos) << records[0].message;
  EXPECT_NE(records[0].message.find("\"nested.html\""), std::string::npos) << records[0].message;
  EXPECT_NE(records[1].message.find("\"nested.html\""), std::string::npos) << records[1].message;
  EXPECT_NE(records[1].message.find("\"nested/index.html\""), std::string::npos)
      << records[1].message;
}

// Three debug records stand for three fallbacks announced after the path itself failed; the single
// error record then closes the request. The answer names the requested path after decoding, not
// the last fallback tried.
TEST_F(AssetServeTest, AnswersAMissingFileWith500AfterEveryFallback) {
  struct Case {
    std::string_view request;
    std::string_view path;  // as named in the answer
  };
  // Decoding happens once: "%2520" becomes "%20" and is not decoded again to a space. Each of the
  // two invalid bytes in "%FF%FE" turns into its own U+FFFD, while the "x" after them survives.
  // The requests for the origin need a fixture without an index.html at its root.
  const Case cases[] = {
      {"/Settings.html", "Settings.html"},  // keys keep their case
      {"/", "index.html"},                  // the origin alone
      {"", "index.html"},
      {"/?tab=1", "index.html"},
      {"/settings.html%2F", "settings.html/"},  // decoded after the trailing "/" is removed
      {"/fonts/Open%2520Sans/OpenSans-Regular.otf", "fonts/Open%20Sans/OpenSans-Regular.otf"},
      {"/%FF%FEx", "\xef\xbf\xbd\xef\xbf\xbdx"},  // bytes that are no UTF-8
      {"/caf%C3", "caf\xef\xbf\xbd"},
      {"/100%", "100%"},  // a "%" without two hex digits stays
      {"/%zz", "%zz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    const fw::HttpResponse response = fw::serve_embedded_asset(table_, &policy_, c.request);
    const auto records = take_records();
    EXPECT_EQ(response.status, 500);
    EXPECT_EQ(response.content_type, "text/plain");
    EXPECT_EQ(response.body, "asset not found: " + std::string(c.path));
    // A policy is configured here too, but it is not attached to the error answer.
    EXPECT_TRUE(response.headers.empty());
    EXPECT_EQ(count(records, Level::Debug), 3);
    ASSERT_EQ(count(records, Level::Error), 1);
    // Fails if a fallback is still reported after the error.
    EXPECT_EQ(records.back().level, Level::Error);
    EXPECT_NE(records.back().message.find(c.path), std::string::npos) << records.back().message;
  }
}

TEST_F(AssetServeTest, ServesAPageAsUtf8TextWithTheSamePolicyEachTime) {
  const fw::HttpResponse first = fw::serve_embedded_asset(table_, &policy_, "/inline.html");
  const fw::HttpResponse second = fw::serve_embedded_asset(table_, &policy_, "/inline.html");
  ASSERT_EQ(first.status, 200);
  // The policy is passed by pointer and used twice. Were the page's hashes added to the shared
  // object itself, the second header would differ from the first.
  EXPECT_EQ(first.headers, second.headers);
  EXPECT_EQ(first.body, second.body);
  // The stray byte of the page becomes U+FFFD; the rest is kept as it is.
  std::string expected = read_file(kDist / "inline.html");
  // Replaces the first 0xff only, so the page must hold exactly one. Without any, find returns
  // npos and replace throws.
  expected.replace(expected.find('\xff'), 1, "\xef\xbf\xbd");
  EXPECT_EQ(first.body, expected);
  const std::string* csp = header(first, "Content-Security-Policy");
  ASSERT_NE(csp, nullptr);
  // Only the tail is compared, because this page also has an inline script whose hash comes
  // earlier. The src-only script is the last one, so its hash closes script-src.
  EXPECT_TRUE(csp->ends_with(std::string(kEmptyScriptHash) + "; style-src 'unsafe-inline' 'self'"))
      << *csp;
}

// A null policy means none is configured; the page is still served, just without headers.
TEST_F(AssetServeTest, SendsNoPolicyWhenNoneIsConfigured) {
  const fw::HttpResponse response = fw::serve_embedded_asset(table_, nullptr, "/settings.html");
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.content_type, "text/html");
  EXPECT_TRUE(response.headers.empty());
}

TEST_F(AssetServeTest, AnswersAnEntryThatDoesNotDecodeAsMissing) {
  const std::vector<unsigned char> broken{0x1b, 0xff, 0xff, 0x00};
  const fw::AssetEntry entry{"/broken.html", broken, {}};
  const std::array<std::uint32_t, 1> pilots{0};
  const std::array<std::uint32_t, 1> slots{1};
  fw::AssetTableData data;
  data.pilots = pilots;
  data.slots = slots;
  // The table data refers to the local entry by address, so the locals are declared before the
  // table and outlive it.
  data.entries = {&entry, 1};
  const fw::AssetTable table(data);

  const fw::HttpResponse response = fw::serve_embedded_asset(table, &policy_, "/broken.html");
  const auto records = take_records();
  EXPECT_EQ(response.status, 500);
  EXPECT_EQ(response.body, "asset not found: broken.html");
  // The key exists, so no fallback is tried: the failed decoding leads straight to the error
  // record and the 500 answer.
  EXPECT_EQ(count(records, Level::Debug), 0);
  EXPECT_EQ(count(records, Level::Error), 1);
}

}  // namespace
