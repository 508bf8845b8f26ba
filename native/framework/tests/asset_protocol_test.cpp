/*
 * Checks how local files are answered to a page: status, headers, body and log records for a
 * requested path, and also percent-decoding and types by extension. The fixture builds a small
 * tree of files and links, a scope over a fake home and temp folder, and a log sink that collects
 * records in a vector. Requests give an encoded absolute path to serve_local_file, which holds it
 * against the scope. The response carries its content either in memory or as a span of a file,
 * which is read through a stream.
 */
#include "fw/asset_protocol.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../src/file_span_stream.h"
#include "fw/gobject.h"
#include "fw/log.h"
#include "fw/testing/scratch_folder.h"
#include "fw/unique_fd.h"

namespace {

namespace fs = std::filesystem;

// The body as the web view gets it: bytes held in memory, or read from the file through the
// stream the scheme hands over.
std::string body_of(const fw::HttpResponse& response) {
  if (!response.file_body) return response.body;
  // Content travels in one form only: a response with a file span must leave `body` empty.
  EXPECT_TRUE(response.body.empty());
  auto stream = fw::adopt(fw::file_span_stream_new(response.file_body));
  // One byte more than the span, so that a stream running past its end would deliver an extra byte
  // and fail the caller's comparison.
  std::string body(response.file_body->length + 1, '\0');
  gsize read = 0;
  GError* raw_error = nullptr;
  // Meeting the end of the stream before the buffer is full is still success here; `read` holds
  // the true count, and the resize below cuts the buffer to it.
  const bool whole =
      g_input_stream_read_all(stream.get(), body.data(), body.size(), &read, nullptr, &raw_error);
  const fw::GErrorPtr error(raw_error);
  EXPECT_TRUE(whole) << (error ? error->message : "");
  body.resize(read);
  return body;
}

// Compares names exactly, case included, and returns the first match. nullopt means the header is
// absent, which several tests demand.
std::optional<std::string> header(const fw::HttpResponse& response, std::string_view name) {
  for (const auto& [key, value] : response.headers) {
    if (key == name) return value;
  }
  return std::nullopt;
}

// A fake home and temp folder with the scope pages get: "$HOME/**" and "$TEMP/**".
class AssetProtocolTest : public ::testing::Test {
 protected:
  // Folders come first because write() creates none. Of the two links, `into` leads to a folder
  // within the scope and `escape` to one outside it, so the tests can tell where a link lies from
  // where it leads.
  void SetUp() override {
    for (const auto* folder : {"home/Pictures", "home/Videos", "home/.hidden", "tmp", "outside"}) {
      fs::create_directories(root_ / folder);
    }
    write("home/Pictures/a b.png", "0123456789");
    write("home/Pictures/empty.txt", "");
    write("home/.hidden/x.png", "hidden");
    write("tmp/thumb.jpg", "thumb");
    write("outside/secret.png", "OUTSIDE-CONTENT");
    fs::create_directory_symlink("Pictures", root_ / "home/into");
    fs::create_directory_symlink("../outside", root_ / "home/escape");
    scope_ = fw::PathScope({"$HOME/**", "$TEMP/**"}, {},
                           {{"HOME", root_ / "home"}, {"TEMP", root_ / "tmp"}});

    // The logger is shared by the whole process, so whatever an earlier test left is cleared
    // before this fixture's sink starts.
    fw::log::Logger::global().reset();
    fw::log::Logger::global().start({fw::log::make_callback_sink([this](const auto& record) {
      // One test serves a file from another thread, so a record may be logged there while this one
      // reads the list.
      std::lock_guard lock(records_mutex_);
      records_.push_back(record);
    })});
  }

  // The sink's callback holds `this`, so the logger is reset here, before the members it writes to
  // are destroyed.
  void TearDown() override { fw::log::Logger::global().reset(); }

  void write(const std::string& relative, const std::string& content) {
    // The stream is a temporary: it is flushed and closed at the end of the statement, so the
    // content is on disk when write() returns.
    std::ofstream(root_ / relative, std::ios::binary) << content;
  }

  std::string at(const std::string& relative) const { return root_.string() + "/" + relative; }

  // Leaves the list empty, so a loop over cases can count the records of one request at a time.
  std::vector<fw::log::Record> take_records() {
    std::lock_guard lock(records_mutex_);
    return std::exchange(records_, {});
  }

  // Members are initialised in order of declaration, so scratch_ has to stay above root_, which
  // takes its path.
  fw::testing::ScratchFolder scratch_{"asset-protocol"};
  fs::path root_ = scratch_.path();
  fw::PathScope scope_;
  std::mutex records_mutex_;
  std::vector<fw::log::Record> records_;
};

// A `range` of nullopt is a request without a range, unlike "", which is an empty one. A
// `content_range` of nullopt demands that the header be absent.
struct ServeCase {
  std::string path;  // encoded, below the root
  std::optional<std::string> range;
  int status;
  std::string body;
  std::optional<std::string> content_range;
};

TEST_F(AssetProtocolTest, ServesFilesAndRanges) {
  const std::string png = "home/Pictures/a%20b.png";
  // With 10 bytes, "bytes=-3" starts at 10 - 3 = 7 and gives 7-9, and "bytes=-30" asks for more
  // than there is and starts at 0. An end past the file is cut to 9, but a start at 10 or later
  // gives 416. Numbers of 23 digits follow the same rules: cut as an end, refused as a start. An
  // empty file has no first byte, so even "bytes=0-" gives 416.
  const std::vector<ServeCase> cases = {
      {png, std::nullopt, 200, "0123456789", std::nullopt},
      {png, "bytes=2-5", 206, "2345", "bytes 2-5/10"},
      {png, "bytes=0-0", 206, "0", "bytes 0-0/10"},
      {png, "bytes=7-", 206, "789", "bytes 7-9/10"},
      {png, "bytes=5-100", 206, "56789", "bytes 5-9/10"},
      {png, "bytes=-3", 206, "789", "bytes 7-9/10"},
      {png, "bytes=-30", 206, "0123456789", "bytes 0-9/10"},
      {png, "bytes=9-9", 206, "9", "bytes 9-9/10"},
      {png, " Bytes = 1 - 2 ", 206, "12", "bytes 1-2/10"},
      {png, "bytes=0-99999999999999999999999", 206, "0123456789", "bytes 0-9/10"},
      {png, "bytes=10-", 416, "", "bytes */10"},
      {png, "bytes=10-20", 416, "", "bytes */10"},
      {png, "bytes=99999999999999999999999-", 416, "", "bytes */10"},
      {png, "bytes=-0", 416, "", "bytes */10"},
      // Ranges we cannot honour exactly are ignored: the whole file goes out.
      {png, "bytes=5-2", 200, "0123456789", std::nullopt},
      {png, "bytes=0-1,4-5", 200, "0123456789", std::nullopt},
      {png, "items=0-1", 200, "0123456789", std::nullopt},
      {png, "bytes=x-", 200, "0123456789", std::nullopt},
      {png, "bytes=-", 200, "0123456789", std::nullopt},
      {png, "", 200, "0123456789", std::nullopt},
      {"home/Pictures/empty.txt", std::nullopt, 200, "", std::nullopt},
      {"home/Pictures/empty.txt", "bytes=0-", 416, "", "bytes */0"},
      {"home/Pictures/empty.txt", "bytes=-5", 416, "", "bytes */0"},
      {"home/into/a%20b.png", "bytes=0-1", 206, "01", "bytes 0-1/10"},
      {"tmp/thumb.jpg", std::nullopt, 200, "thumb", std::nullopt},
      {"home//Pictures/./a%20b.png", std::nullopt, 200, "0123456789", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::string request = at(c.path);
    SCOPED_TRACE(request + " Range: " + c.range.value_or("(none)"));
    const auto response = fw::serve_local_file(
        scope_, request, c.range ? std::optional<std::string_view>(*c.range) : std::nullopt);
    EXPECT_EQ(response.status, c.status);
    // Reads `body` directly: answers this small must come in memory, not as a file span.
    EXPECT_EQ(response.body, c.body);
    EXPECT_EQ(header(response, "Content-Range"), c.content_range);
    EXPECT_EQ(header(response, "Accept-Ranges"), "bytes");
    EXPECT_EQ(header(response, "Access-Control-Allow-Origin"), std::nullopt);
  }
  // Neither a 416 nor an ignored range leaves a log record.
  EXPECT_TRUE(take_records().empty());
}

TEST_F(AssetProtocolTest, TypesFollowTheRequestedName) {
  // The files hold digits and the word "thumb", not pictures, so the types expected here can come
  // only from the extensions.
  const auto image = fw::serve_local_file(scope_, at("home/Pictures/a%20b.png"), std::nullopt);
  EXPECT_EQ(image.content_type, "image/png");
  const auto ranged = fw::serve_local_file(scope_, at("tmp/thumb.jpg"), "bytes=0-1");
  EXPECT_EQ(ranged.content_type, "image/jpeg");
}

TEST_F(AssetProtocolTest, OpenEndedRangesOfLargeFilesComeInChunks) {
  // One chunk and 1000 bytes more, so an open-ended range needs two answers to cover the file.
  const std::size_t size = fw::kAssetRangeChunk + 1000;
  std::string content(size, '\0');
  // The letters repeat every 26 bytes, so a body that starts a few bytes off does not match.
  for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>('a' + i % 26);
  write("home/Videos/clip.mp4", content);
  const std::string request = at("home/Videos/clip.mp4");
  const std::string total = "/" + std::to_string(size);
  // Both ends of a range are inclusive, so a first chunk that starts at 0 ends at the chunk size
  // minus one.
  const std::string chunk_end = std::to_string(fw::kAssetRangeChunk - 1);

  const auto first = fw::serve_local_file(scope_, request, "bytes=0-");
  EXPECT_EQ(first.status, 206);
  EXPECT_EQ(first.content_type, "video/mp4");
  EXPECT_EQ(header(first, "Content-Range"), "bytes 0-" + chunk_end + total);
  // EXPECT_EQ would print both bodies on a mismatch; comparing inside EXPECT_TRUE keeps a whole
  // chunk out of the test output.
  EXPECT_TRUE(body_of(first) == content.substr(0, fw::kAssetRangeChunk));

  const auto rest =
      fw::serve_local_file(scope_, request, "bytes=" + std::to_string(fw::kAssetRangeChunk) + "-");
  EXPECT_EQ(rest.status, 206);
  EXPECT_EQ(header(rest, "Content-Range"), "bytes " + std::to_string(fw::kAssetRangeChunk) + "-" +
                                               std::to_string(size - 1) + total);
  EXPECT_TRUE(body_of(rest) == content.substr(fw::kAssetRangeChunk));

  // A closed range is served as asked, even past the chunk size; like the whole file, it is
  // read from the file as it is sent, never held in memory at once.
  const auto closed = fw::serve_local_file(scope_, request, "bytes=10-" + std::to_string(size));
  EXPECT_EQ(header(closed, "Content-Range"), "bytes 10-" + std::to_string(size - 1) + total);
  ASSERT_TRUE(closed.file_body);
  EXPECT_TRUE(body_of(closed) == content.substr(10));
  const auto whole = fw::serve_local_file(scope_, request, std::nullopt);
  EXPECT_EQ(whole.status, 200);
  ASSERT_TRUE(whole.file_body);
  EXPECT_EQ(whole.file_body->length, size);
  EXPECT_TRUE(body_of(whole) == content);

  // A file cut short while it is sent ends the body with an error, never a silently short one.
  const auto cut = fw::serve_local_file(scope_, request, std::nullopt);
  // The response was made while the file had its full length, so its span still promises `size`
  // bytes when only 100 are left.
  fs::resize_file(root_ / "home/Videos/clip.mp4", 100);
  auto stream = fw::adopt(fw::file_span_stream_new(cut.file_body));
  std::string buffer(size, '\0');
  gsize read = 0;
  GError* raw_error = nullptr;
  EXPECT_FALSE(
      g_input_stream_read_all(stream.get(), buffer.data(), size, &read, nullptr, &raw_error));
  const fw::GErrorPtr error(raw_error);
  // The count is valid although the call failed: it tells how many bytes arrived before the error.
  EXPECT_EQ(read, 100u);
  ASSERT_NE(error, nullptr);
  EXPECT_STREQ(error->message, "the file became shorter while it was sent");
}

TEST_F(AssetProtocolTest, MissingOrUnreadableFilesAreNotFound) {
  write("home/Pictures/locked.png", "locked");
  fs::permissions(at("home/Pictures/locked.png"), fs::perms::none);
  // Root can read a file whatever its permission bits, so the locked file would be served there;
  // its case is added only for other users.
  const bool root_reads_anything = ::geteuid() == 0;

  // A folder, and a path that leads through a regular file, get the same 404 as a name that does
  // not exist.
  std::vector<std::string> paths = {"home/Pictures/missing.png", "home/Pictures",
                                    "home/Pictures/a%20b.png/x"};
  if (!root_reads_anything) paths.push_back("home/Pictures/locked.png");
  for (const auto& relative : paths) {
    const auto response = fw::serve_local_file(scope_, at(relative), std::nullopt);
    EXPECT_EQ(response.status, 404) << relative;
    EXPECT_EQ(response.body, "file not found: " + fw::percent_decode(at(relative))) << relative;
  }
  EXPECT_TRUE(take_records().empty());
}

TEST_F(AssetProtocolTest, PipeIsNotFoundInsteadOfStalling) {
  // Opening a FIFO for reading waits for a writer; the handler must not wait with it.
  const std::string pipe = at("home/Pictures/pipe.png");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // Runs on a thread of its own so that a blocked open shows up as a timeout here instead of
  // hanging the test at this call.
  auto served = std::async(std::launch::async,
                           [&] { return fw::serve_local_file(scope_, pipe, std::nullopt); });
  // Recording the failure is not enough: get() below would wait for the blocked thread for ever,
  // so the pipe is opened for writing to release it. O_NONBLOCK makes that open fail at once,
  // instead of waiting in turn, if no reader is there.
  if (served.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    ADD_FAILURE() << "serving a FIFO blocked";
    // A writer lets the open return.
    const fw::UniqueFd writer(::open(pipe.c_str(), O_WRONLY | O_NONBLOCK));
  }
  EXPECT_EQ(served.get().status, 404);
}

struct RefusalCase {
  std::string path;     // encoded, below the root
  std::string message;  // the answer's text, with {} standing for the decoded path
};

// The page reads the refused path; the log, which travels with bug reports, only why.
TEST_F(AssetProtocolTest, RefusalsAreForbiddenAndLoggedWithoutThePath) {
  const std::string outside = "asset protocol not configured to allow the path: {}";
  const std::string traversal =
      "asset protocol path \"{}\" is not valid: cannot traverse directory, rewrite the path "
      "without the use of `../`";
  const std::vector<RefusalCase> cases = {
      {"outside/secret.png", outside},
      {"home/.hidden/x.png", outside},
      {"home/%2Ehidden/x.png", outside},
      {"home/escape/secret.png", outside},
      {"home-elsewhere/a.png", outside},
      {"home/Pictures/../Pictures/a%20b.png", traversal},
      {"home/Pictures/%2E%2E/Pictures/a%20b.png", traversal},
      {"tmp/../outside/secret.png", traversal},
  };
  for (const auto& c : cases) {
    const std::string request = at(c.path);
    const std::string decoded = fw::percent_decode(request);
    SCOPED_TRACE(request);
    std::string expected = c.message;
    // Replaces the two characters of "{}". A message without them would make find return npos and
    // replace throw.
    expected.replace(expected.find("{}"), 2, decoded);

    // The range is well formed, yet the refusal comes first: the answer is 403, not 206.
    const auto response = fw::serve_local_file(scope_, request, "bytes=0-");
    EXPECT_EQ(response.status, 403);
    EXPECT_EQ(response.body, expected);
    EXPECT_EQ(header(response, "Access-Control-Allow-Origin"), std::nullopt);
    const auto records = take_records();
    // ASSERT, because records[0] must not be read from an empty list; a wrong count ends the whole
    // test, so later cases do not run.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, fw::log::Level::Error);
    EXPECT_EQ(records[0].target, "fw::asset_protocol");
    EXPECT_EQ(records[0].message, c.message == outside
                                      ? "asset protocol refused a path: not allowed"
                                      : "asset protocol refused a path: not valid");
  }
}

// Decoding is a single pass from the left. In "%%41" the first percent sign is not followed by two
// hex digits and stays, then "%41" becomes "A". Incomplete or non-hex escapes are kept as written,
// and "+" does not become a space. "%00" gives one NUL byte, built with a count because the
// literal "\0" would convert to an empty string.
TEST(AssetProtocolDecode, PercentDecoding) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/home/u/a%20b.png", "/home/u/a b.png"},
      {"%41%62", "Ab"},
      {"a%2Fb%2fc", "a/b/c"},
      {"%E2%82%AC", "\xE2\x82\xAC"},
      {"100%", "100%"},
      {"%4", "%4"},
      {"%zz%4g", "%zz%4g"},
      {"%%41", "%A"},
      {"a+b", "a+b"},
      {"%00", std::string(1, '\0')},
  };
  for (const auto& [encoded, decoded] : cases) {
    EXPECT_EQ(fw::percent_decode(encoded), decoded) << encoded;
  }
}

// Only the last extension of the last path part counts, in either case, so the dot in
// "/a.png/noext" is ignored. An unknown extension gives application/octet-stream here, whereas
// fw::content_type_for answers text/html for one.
TEST(AssetProtocolTypes, ContentTypeFromExtension) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/a/b.png", "image/png"},
      {"/a/B.PNG", "image/png"},
      {"/a/clip.mp4", "video/mp4"},
      {"/a/clip.webm", "video/webm"},
      {"/a/clip.MOV", "video/quicktime"},
      {"/a/p.jpeg", "image/jpeg"},
      {"/a/s.svg", "image/svg+xml"},
      {"/a/x.tar.webp", "image/webp"},
      {"/a.png/noext", "application/octet-stream"},
      {"/a/x.qqqqzz", "application/octet-stream"},
  };
  for (const auto& [name, type] : cases) {
    EXPECT_EQ(fw::local_file_content_type(name), type) << name;
  }
}

}  // namespace
