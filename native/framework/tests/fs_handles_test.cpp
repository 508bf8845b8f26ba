// Open files: handles per window, reads, writes, seeks, lines, and their end.
#include "fs_test_support.h"

namespace fw::fs_test {
namespace {

// `open` gives back the id of an open file and `on` runs a command on such an id. Both take a
// window label, "main" by default, because an id is valid only together with the window that
// opened it.
class FsHandlesTest : public ::testing::Test {
 protected:
  std::uint64_t open(const stdfs::path& path, json options, const std::string& label = "main") {
    const auto rid = fs.call("open", with_path(path, std::move(options)), global_scope(), label);
    // `EXPECT_TRUE` and not `ASSERT_TRUE`, which cannot be used in a function that returns a
    // value. After a failure the id is 0, so the test goes on and its later calls fail too.
    EXPECT_TRUE(rid) << error_of(rid);
    return rid ? rid->get<std::uint64_t>() : 0;
  }

  Result<json> on(const char* command, std::uint64_t rid, json more = json::object(),
                  const std::string& label = "main") {
    // Indexing a null `json` by key turns it into an object, so callers may also pass `{}` for
    // `more`.
    more["rid"] = rid;
    return fs.call(command, std::move(more), global_scope(), label);
  }

  Tree tree;
  Harness fs{tree};
};

TEST_F(FsHandlesTest, WriteSeekReadStatAndTruncateThroughOneHandle) {
  const auto file = tree.home / "handle.bin";
  const auto rid = open(file, {{"read", true}, {"write", true}, {"create", true}});
  EXPECT_EQ(on("write", rid, {{"data", base64_of("hello world")}}), json(11));
  // The write left the position at 11, the end of the file. Without this seek the read below would
  // find nothing. `whence` 0 counts from the start, so offset 6 is the "w".
  EXPECT_EQ(on("seek", rid, {{"offset", 6}, {"whence", 0}}), json(6));
  const auto tail = on("read", rid, {{"len", 100}});
  ASSERT_TRUE(tail) << error_of(tail);
  EXPECT_EQ(bytes_of(*tail), "world");
  // At the end a read gives no bytes.
  EXPECT_EQ(bytes_of(*on("read", rid, {{"len", 100}})), "");
  // `whence` 2 counts from the end, 11 - 5 = 6, and `whence` 1 from the current position, 6 + 1 =
  // 7. The answer is the new absolute position each time.
  EXPECT_EQ(on("seek", rid, {{"offset", -5}, {"whence", 2}}), json(6));
  EXPECT_EQ(on("seek", rid, {{"offset", 1}, {"whence", 1}}), json(7));

  ASSERT_TRUE(on("ftruncate", rid, {{"len", 5}}));
  const auto info = on("fstat", rid);
  ASSERT_TRUE(info) << error_of(info);
  EXPECT_EQ((*info)["size"], 5);
  // The handle is still open here, so the write and the truncation must have reached the file
  // without waiting for a close.
  EXPECT_EQ(Tree::read(file), "hello");
}

TEST_F(FsHandlesTest, OpenOptionsDecideAccessAndCreation) {
  const auto file = tree.home / "opts.txt";
  EXPECT_EQ(error_of(fs.call("open", with_path(file))),
            "failed to open " + file.native() + ": No such file or directory (os error 2)");
  // The file does not exist yet, so the system would answer "No such file or directory". Getting
  // the argument error instead shows that the options are checked before the open.
  EXPECT_EQ(error_of(fs.call("open", with_path(file, {{"truncate", true}}))),
            "invalid args `options` for command `open`: create, createNew and truncate need write "
            "or append");

  const auto created = fs.call("create", with_path(file));
  ASSERT_TRUE(created) << error_of(created);
  ASSERT_TRUE(on("write", created->get<std::uint64_t>(), {{"data", base64_of("abc")}}));

  // Read-only by default: writing fails with the system's reason.
  const auto reader = open(file, json::object());
  EXPECT_EQ(error_of(on("write", reader, {{"data", base64_of("x")}})),
            "failed to write " + file.native() + ": Bad file descriptor (os error 9)");
  // `append` alone is enough for write access, and it neither truncates nor starts at the front:
  // "abc" becomes "abcdef".
  const auto appender = open(file, {{"append", true}});
  ASSERT_TRUE(on("write", appender, {{"data", base64_of("def")}}));
  EXPECT_EQ(Tree::read(file), "abcdef");
  EXPECT_EQ(error_of(fs.call("open", with_path(file, {{"write", true}, {"createNew", true}}))),
            "failed to open " + file.native() + ": File exists (os error 17)");
}

TEST_F(FsHandlesTest, AHandleBelongsToItsWindowUntilClosedOrTheWindowGoes) {
  const auto file = tree.home / "owned.txt";
  Tree::write(file, "data");
  const auto rid = open(file, json::object(), "app");
  ASSERT_TRUE(on("read", rid, {{"len", 1}}, "app"));

  const auto invalid = "invalid resource id " + std::to_string(rid);
  // A window using another window's id gets the same message as for an id that was never given
  // out.
  EXPECT_EQ(error_of(on("read", rid, {{"len", 1}}, "tray")), invalid);
  EXPECT_EQ(error_of(on("read", 987654, {{"len", 1}}, "app")), "invalid resource id 987654");
  EXPECT_EQ(error_of(fs.call("read", {{"len", 1}}, global_scope(), "app")),
            "invalid args `rid` for command `read`: command read missing required key rid");

  // The failed close from the wrong window must leave the file open, or the owner's close on the
  // next line would have nothing to close and return false.
  EXPECT_FALSE(fs.plugin->close("tray", rid));
  EXPECT_TRUE(fs.plugin->close("app", rid));
  EXPECT_EQ(error_of(on("read", rid, {{"len", 1}}, "app")), invalid);

  const auto second = open(file, json::object(), "app");
  const auto lines = fs.call("read_text_file_lines", with_path(file), global_scope(), "app");
  ASSERT_TRUE(lines);
  // Ends what the window still holds, both the plain handle and the line reader. Neither was
  // closed by itself beforehand, so the two errors below come from this call.
  fs.plugin->window_closed("app");
  EXPECT_EQ(error_of(on("read", second, {{"len", 1}}, "app")),
            "invalid resource id " + std::to_string(second));
  EXPECT_EQ(error_of(on("read_text_file_lines_next", lines->get<std::uint64_t>(), {}, "app")),
            "invalid resource id " + std::to_string(lines->get<std::uint64_t>()));
  // A new window of the same label starts with nothing but may open files again.
  EXPECT_NE(open(file, json::object(), "app"), 0u);
}

TEST_F(FsHandlesTest, LinesComeInOrderUntilDoneAndThenTheReaderIsGone) {
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> lines;
  } rows[] = {
      {"mixed endings and an empty line", "a\r\nb\n\nc", {"a", "b", "", "c"}},
      {"a closing newline adds no line", "one\ntwo\n", {"one", "two"}},
      {"an empty file", "", {}},
  };
  for (const auto& row : rows) {
    const auto file = tree.home / "lines.txt";
    Tree::write(file, row.text);
    const auto rid = fs.call("read_text_file_lines", with_path(file));
    ASSERT_TRUE(rid) << error_of(rid);
    // These texts are short enough for one batch, so lines and `done` arrive together. For the
    // empty file this one batch has no lines and is already the last.
    const auto batch = on("read_text_file_lines_next", rid->get<std::uint64_t>());
    ASSERT_TRUE(batch) << error_of(batch);
    EXPECT_EQ((*batch)["lines"], json(row.lines)) << row.what;
    EXPECT_EQ((*batch)["done"], true) << row.what;
    // Reaching the end releases the reader, so a caller must stop at `done`: one more call is an
    // error, not an empty batch.
    EXPECT_EQ(error_of(on("read_text_file_lines_next", rid->get<std::uint64_t>())),
              "invalid resource id " + std::to_string(rid->get<std::uint64_t>()));
  }
}

TEST_F(FsHandlesTest, ManyLinesArriveInSeveralBatchesWithoutLoss) {
  std::string text;
  for (int i = 0; i < 2500; ++i) text += "line " + std::to_string(i) + "\n";
  Tree::write(tree.home / "long.txt", text);
  const auto rid = fs.call("read_text_file_lines", with_path(tree.home / "long.txt"));
  ASSERT_TRUE(rid);
  std::vector<std::string> seen;
  int batches = 0;
  // The limit of 100 ends the loop if `done` never comes. `++batches` also runs after the last
  // round, so the final batch is counted.
  for (bool done = false; !done && batches < 100; ++batches) {
    const auto batch = on("read_text_file_lines_next", rid->get<std::uint64_t>());
    ASSERT_TRUE(batch) << error_of(batch);
    for (const auto& line : (*batch)["lines"]) seen.push_back(line.get<std::string>());
    done = (*batch)["done"].get<bool>();
  }
  EXPECT_GT(batches, 1);
  ASSERT_EQ(seen.size(), 2500u);
  EXPECT_EQ(seen.front(), "line 0");
  EXPECT_EQ(seen[1234], "line 1234");
  EXPECT_EQ(seen.back(), "line 2499");
}

}  // namespace
}  // namespace fw::fs_test
