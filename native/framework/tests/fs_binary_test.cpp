// File bytes on the binary path of the bridge: bodies written raw and streamed to disk, files
// answered raw, whole-file writes that are never seen half done, and the same refusals as the
// JSON bridge, decided for the calling window.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "fs_test_support.h"
#include "fw/acl.h"
#include "fw/gate.h"
#include "fw/installation_settings.h"

namespace fw::fs_test {
namespace {

// A body of `size` made-up bytes, produced as it is read (never held whole), that can fail
// after `fail_after` bytes as a transfer cut off midway would.
class PatternBody : public CallBody {
 public:
  explicit PatternBody(std::size_t size, std::size_t fail_after = SIZE_MAX)
      : size_(size), fail_after_(fail_after) {}

  static char byte_at(std::size_t i) { return static_cast<char>((i * 2654435761u) >> 13); }
  static std::string whole(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = byte_at(i);
    return bytes;
  }

  Result<std::size_t> read(std::span<char> into) override {
    ++reads;
    largest_read = std::max(largest_read, into.size());
    if (done_ >= fail_after_) return fail("the connection went away");
    const auto count = std::min({into.size(), size_ - done_, fail_after_ - done_});
    for (std::size_t i = 0; i < count; ++i) into[i] = byte_at(done_ + i);
    done_ += count;
    return count;
  }

  int reads = 0;
  std::size_t largest_read = 0;

 private:
  std::size_t size_;
  std::size_t fail_after_;
  std::size_t done_ = 0;
};

stdfs::perms permissions(const stdfs::path& path) {
  return stdfs::status(path).permissions() & stdfs::perms::all;
}

class FsBinaryTest : public ::testing::Test {
 protected:
  std::string error(const std::shared_ptr<testing::Answer>& answer) {
    return answer->error.value_or("");
  }

  Tree tree;
  Harness fs{tree};
};

TEST_F(FsBinaryTest, BytesTravelRawBothWays) {
  std::string every;
  for (int i = 0; i < 256; ++i) every.push_back(static_cast<char>(i));
  for (const auto& data : {every, std::string(), std::string("\0\r\n", 3)}) {
    const auto file = tree.home / ("raw-" + std::to_string(data.size()));
    const auto written = fs.binary("write_file", with_path(file), testing::body_of(data));
    ASSERT_TRUE(written->done && !written->error) << error(written);
    EXPECT_EQ(Tree::read(file), data);

    const auto read = fs.binary("read_file", with_path(file));
    ASSERT_TRUE(read->bytes) << error(read);
    EXPECT_EQ(*read->bytes, data);
  }

  // Open files: a raw write where the file stands, raw reads back from a position.
  const auto rid = fs.call("create", with_path(tree.home / "handle.bin"));
  ASSERT_TRUE(rid) << rid.error();
  const auto wrote = fs.binary("write", {{"rid", *rid}}, testing::body_of(every));
  EXPECT_EQ(wrote->value, 256) << error(wrote);
  ASSERT_TRUE(fs.call("seek", {{"rid", *rid}, {"offset", 250}, {"whence", 0}}));
  const auto tail = fs.binary("read", {{"rid", *rid}, {"len", 100}});
  EXPECT_EQ(tail->bytes, every.substr(250));
}

TEST_F(FsBinaryTest, ALargeBodyIsStreamedToDiskAndSentBackFromTheFile) {
  constexpr std::size_t kSize = (48 << 20) + 7;
  const auto file = tree.home / "large.pdf";
  auto body = std::make_shared<PatternBody>(kSize);
  const auto written = fs.binary("write_file", with_path(file), body);
  ASSERT_TRUE(written->done && !written->error) << error(written);
  // Read piece by piece into a buffer of the writer's own, never as one whole copy.
  EXPECT_GT(body->reads, 40);
  EXPECT_LE(body->largest_read, std::size_t{1} << 20);

  const auto expected = PatternBody::whole(kSize);
  EXPECT_TRUE(Tree::read(file) == expected);
  const auto read = fs.binary("read_file", with_path(file));
  ASSERT_TRUE(read->bytes) << error(read);
  EXPECT_TRUE(read->from_file);
  EXPECT_TRUE(*read->bytes == expected);
}

// A write that fails midway (the page went away, the disk filled up) leaves the old content,
// or for a new file no file at all, and nothing of its own behind.
TEST_F(FsBinaryTest, AReplacedFileIsNeverSeenHalfWritten) {
  const auto folder = tree.home / "docs";
  const auto file = folder / "report.pdf";
  Tree::write(file, "old content");
  stdfs::permissions(
      file, stdfs::perms::owner_read | stdfs::perms::owner_write | stdfs::perms::group_read);

  const auto cut =
      fs.binary("write_file", with_path(file), std::make_shared<PatternBody>(8 << 20, 3 << 20));
  EXPECT_EQ(error(cut), "failed to write " + file.native() + ": the connection went away");
  EXPECT_EQ(Tree::read(file), "old content");
  EXPECT_EQ(names_in(folder), std::vector<std::string>{"report.pdf"});

  const auto fresh = folder / "new.pdf";
  const auto cut_new =
      fs.binary("write_file", with_path(fresh), std::make_shared<PatternBody>(8 << 20, 1 << 20));
  EXPECT_EQ(error(cut_new), "failed to write " + fresh.native() + ": the connection went away");
  EXPECT_EQ(names_in(folder), std::vector<std::string>{"report.pdf"});

  // A whole write replaces the content and keeps the file's permission bits, whatever mode
  // the call names; written through a link, it replaces the linked file and the link stays.
  const auto link = tree.home / "latest.pdf";
  stdfs::create_symlink(file, link);
  const auto done =
      fs.binary("write_file", with_path(link, {{"mode", 0600}}), testing::body_of("new content"));
  ASSERT_TRUE(done->done && !done->error) << error(done);
  EXPECT_EQ(Tree::read(file), "new content");
  EXPECT_TRUE(stdfs::is_symlink(link));
  EXPECT_EQ(permissions(file),
            stdfs::perms::owner_read | stdfs::perms::owner_write | stdfs::perms::group_read);
  EXPECT_EQ(names_in(folder), std::vector<std::string>{"report.pdf"});
}

// A large file arrives in parts; until the last one the file keeps its old content (a new one
// only holds its name, empty), and a write dropped midway (a part failed, the page closed it,
// its window went) leaves nothing behind.
TEST_F(FsBinaryTest, AFileSentInPartsAppearsWholeOrNotAtAll) {
  const auto folder = tree.home / "parts";
  const auto file = folder / "merged.pdf";
  Tree::write(file, "old");
  const auto part = [&](json args, std::string bytes) {
    return fs.binary("write_file", std::move(args), testing::body_of(std::move(bytes)));
  };
  const auto first = [](const stdfs::path& path, json options = json::object()) {
    auto args = with_path(path, std::move(options));
    args["more"] = true;
    return args;
  };
  const auto rid = part(first(file, {{"mode", 0600}}), "one,");
  ASSERT_TRUE(rid->value.is_number()) << error(rid);
  EXPECT_EQ(part({{"rid", rid->value}, {"more", true}}, "two,")->value, nullptr);
  EXPECT_EQ(Tree::read(file), "old");
  EXPECT_EQ(part({{"rid", rid->value}}, "three")->value, nullptr);
  EXPECT_EQ(Tree::read(file), "one,two,three");
  EXPECT_EQ(names_in(folder), std::vector<std::string>{"merged.pdf"});
  // Over: its id is no more.
  EXPECT_EQ(error(part({{"rid", rid->value}}, "four")), "invalid resource id " + rid->value.dump());

  // A part that fails ends the write.
  const auto failing = part(first(file), "new");
  const auto cut = fs.binary("write_file", {{"rid", failing->value}, {"more", true}},
                             std::make_shared<PatternBody>(4096, 100));
  EXPECT_EQ(error(cut), "failed to write " + file.native() + ": the connection went away");
  EXPECT_EQ(error(part({{"rid", failing->value}}, "x")),
            "invalid resource id " + failing->value.dump());
  EXPECT_EQ(Tree::read(file), "one,two,three");

  // Dropped by the page, or with its window: the new name is free again, no part is left.
  const auto fresh = folder / "fresh.pdf";
  const auto closed = part(first(fresh), "a");
  EXPECT_TRUE(stdfs::exists(fresh));
  EXPECT_TRUE(fs.plugin->close("main", closed->value.get<std::uint64_t>()));
  const auto gone = part(first(fresh), "b");
  fs.plugin->window_closed("main");
  EXPECT_EQ(names_in(folder), std::vector<std::string>{"merged.pdf"});
  EXPECT_EQ(error(part({{"rid", gone->value}}, "c")), "invalid resource id " + gone->value.dump());
}

TEST_F(FsBinaryTest, WriteOptions) {
  const auto taken = tree.home / "taken.tar.gz";
  Tree::write(taken, "keep me");
  // An existing file is refused before a byte of the body is read.
  auto unread = std::make_shared<PatternBody>(1 << 20);
  EXPECT_EQ(error(fs.binary("write_file", with_path(taken, {{"createNew", true}}), unread)),
            "failed to open " + taken.native() + ": File exists (os error 17)");
  EXPECT_EQ(unread->reads, 0);
  EXPECT_EQ(Tree::read(taken), "keep me");

  const auto fresh = tree.home / "fresh.tar.gz";
  const auto made = fs.binary("write_file", with_path(fresh, {{"createNew", true}, {"mode", 0600}}),
                              testing::body_of("archive"));
  ASSERT_TRUE(made->done && !made->error) << error(made);
  EXPECT_EQ(Tree::read(fresh), "archive");
  EXPECT_EQ(permissions(fresh), stdfs::perms::owner_read | stdfs::perms::owner_write);

  const auto missing = tree.home / "missing.txt";
  EXPECT_EQ(error(fs.binary("write_file", with_path(missing, {{"create", false}}),
                            testing::body_of("x"))),
            "failed to open " + missing.native() + ": No such file or directory (os error 2)");
  EXPECT_FALSE(stdfs::exists(missing));

  const auto appended =
      fs.binary("write_file", with_path(taken, {{"append", true}}), testing::body_of(", and this"));
  ASSERT_TRUE(appended->done && !appended->error) << error(appended);
  EXPECT_EQ(Tree::read(taken), "keep me, and this");

  EXPECT_EQ(error(fs.binary("write_file", with_path(tree.home), testing::body_of("x"))),
            "failed to open " + tree.home.native() + ": Is a directory (os error 21)");
}

TEST_F(FsBinaryTest, PathsOutsideTheScopeAreRefusedUnread) {
  Tree::write(tree.home / ".secret/key", "secret");
  const std::vector<json> allow = {json{{"path", "$HOME/**"}}};
  const std::vector<json> deny = {json{{"path", "$HOME/.secret/**"}}};
  const std::vector<std::string> refused = {
      (tree.outside / "a.pdf").native(),
      (tree.home / ".secret/key").native(),
      tree.home.native() + "/docs/../../outside/a.pdf",
      "relative.pdf",
  };
  for (const auto& path : refused) {
    auto body = std::make_shared<PatternBody>(1024);
    const auto write = fs.binary("write_file", {{"path", path}}, body, allow, deny);
    EXPECT_EQ(error(write), "forbidden path: " + path);
    EXPECT_EQ(body->reads, 0) << path;
    EXPECT_EQ(error(fs.binary("read_file", {{"path", path}}, nullptr, allow, deny)),
              "forbidden path: " + path);
  }
  EXPECT_TRUE(stdfs::is_empty(tree.outside));
  EXPECT_EQ(Tree::read(tree.home / ".secret/key"), "secret");
}

// The binary path meets the same gate as the JSON bridge: the window that sent the call
// decides whether it may write at all, and its own grants decide where.
TEST_F(FsBinaryTest, EachWindowWritesWithinItsOwnGrants) {
  auto tables = parse_acl_tables(R"({
    "allowed": {
      "plugin:fs|write_file": [{"local": true, "windows": ["editor"], "webviews": [], "scope": 1}]
    },
    "denied": {},
    "scopes": [{"number": 1, "group": "fs", "name": "docs", "allow": [{"path": "$HOME/docs/**"}],
                "deny": []}],
    "global": {}
  })",
                                 InstallationSettings());
  ASSERT_TRUE(tables) << tables.error();
  const Gate gate(std::make_shared<const AclTables>(std::move(*tables)));
  const auto write = [&](const char* window, const stdfs::path& file) -> std::string {
    auto scope = gate.decide("plugin:fs|write_file", window, true);
    if (!scope) return scope.error();
    const auto answer =
        fs.binary("write_file", with_path(file), testing::body_of(window), scope->allow);
    return answer->error.value_or("written");
  };
  const auto in_docs = tree.home / "docs/a.txt";
  stdfs::create_directories(in_docs.parent_path());
  EXPECT_EQ(write("viewer", in_docs), "Command plugin:fs|write_file not allowed by ACL");
  EXPECT_FALSE(stdfs::exists(in_docs));
  EXPECT_EQ(write("editor", in_docs), "written");
  EXPECT_EQ(Tree::read(in_docs), "editor");
  EXPECT_EQ(write("editor", tree.home / "b.txt"),
            "forbidden path: " + (tree.home / "b.txt").native());
}

TEST_F(FsBinaryTest, WholeReadsAreLimited) {
  // Sparse: the size without the disk space.
  const auto huge = tree.home / "huge.bin";
  Tree::write(huge, "");
  stdfs::resize_file(huge, (std::uintmax_t{1} << 30) + 1);
  EXPECT_EQ(error(fs.binary("read_file", with_path(huge))),
            "failed to read " + huge.native() + ": the file is larger than 1024 MiB");
  EXPECT_EQ(error(fs.binary("read_file", with_path(tree.home))),
            "failed to read " + tree.home.native() + ": Is a directory (os error 21)");
  const auto missing = tree.home / "missing.pdf";
  EXPECT_EQ(error(fs.binary("read_file", with_path(missing))),
            "failed to open " + missing.native() + ": No such file or directory (os error 2)");
}

}  // namespace
}  // namespace fw::fs_test
