// File-system commands that name files by path: their results, side effects and errors.
#include <algorithm>

#include "fs_test_support.h"

namespace fw::fs_test {
namespace {

// Each test gets a new fixture, so a new `tree` and a new `fs` built on it. The usual pattern is
// to prepare files directly with `Tree` or `stdfs`, run one command through `fs.call`, and then
// look at the disk directly again. That way a command's answer and its side effect are checked
// apart from each other.
class FsFilesTest : public ::testing::Test {
 protected:
  std::string every_byte() const {
    std::string bytes;
    // The loop counts in `int`, since an 8-bit counter could never reach 256 and would not end.
    // The result holds the zero byte and bytes that are not valid UTF-8, which a path treating the
    // data as text would damage.
    for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
    return bytes;
  }

  // Must stay above `fs`: members are initialised in declaration order, and the harness is built
  // from this tree. Destruction runs the other way, so the harness goes first.
  Tree tree;
  Harness fs{tree};
};

TEST_F(FsFilesTest, BytesSurviveTheRoundTrip) {
  // Lengths that leave zero, one and two bytes over a base64 group.
  const std::string bytes = every_byte();
  // 256 = 85 * 3 + 1 and 253 = 84 * 3 + 1 leave one byte over, 254 = 84 * 3 + 2 leaves two, and
  // the empty string leaves none. The size is part of the file name, so no round overwrites
  // another's file.
  for (const auto& data : {bytes, bytes.substr(0, 254), bytes.substr(0, 253), std::string()}) {
    const auto file = tree.home / ("bin-" + std::to_string(data.size()));
    ASSERT_TRUE(fs.call("write_file", {{"path", file}, {"data", base64_of(data)}}));
    // Reading the disk directly keeps a matching mistake in `write_file` and `read_file` from
    // cancelling out in the round trip below.
    EXPECT_EQ(Tree::read(file), data);
    const auto back = fs.call("read_file", with_path(file));
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(bytes_of(*back), data) << data.size();
  }
}

TEST_F(FsFilesTest, MalformedBase64IsRefusedAndNothingIsWritten) {
  const auto file = tree.home / "never";
  // In order: missing padding, a symbol after the padding, a lone symbol whose 6 bits cannot fill
  // a byte, a character outside the alphabet, and a line break between two otherwise complete
  // groups. A lenient decoder would accept some of these.
  for (const auto& text : {"QQ", "QQ=A", "Q===", "QU*B", "QUJD\nRA=="}) {
    EXPECT_EQ(error_of(fs.call("write_file", {{"path", file}, {"data", json{{"base64", text}}}})),
              "invalid args `data` for command `write_file`: not valid base64")
        << text;
  }
  // A plain array of numbers fails for its shape, before any decoding, and so has its own message.
  EXPECT_EQ(error_of(fs.call("write_file", {{"path", file}, {"data", {1, 2, 3}}})),
            "invalid args `data` for command `write_file`: invalid type: sequence, expected a map "
            "{\"base64\": text}");
  // Checked once after all the attempts, which share one path. It holds only if the data is judged
  // before the file is created; otherwise an empty file would be left behind.
  EXPECT_FALSE(stdfs::exists(file));
}

TEST_F(FsFilesTest, TextFilesAndWriteOptions) {
  const auto file = tree.home / "notes.txt";
  const std::string text = "grüße, 日本\nzweite Zeile";
  ASSERT_TRUE(fs.call("write_text_file", {{"path", file}, {"data", text}}));
  EXPECT_EQ(fs.call("read_text_file", with_path(file)), json(text));

  ASSERT_TRUE(
      fs.call("write_text_file", {{"path", file}, {"data", "!"}, {"options", {{"append", true}}}}));
  EXPECT_EQ(Tree::read(file), text + "!");
  // Without `append` the old content has to go. The file is longer than "new" at this point, so a
  // write that did not truncate would leave a visible tail.
  ASSERT_TRUE(fs.call("write_text_file", {{"path", file}, {"data", "new"}}));
  EXPECT_EQ(Tree::read(file), "new");

  EXPECT_EQ(error_of(fs.call("write_text_file",
                             {{"path", file}, {"data", "x"}, {"options", {{"createNew", true}}}})),
            "failed to open " + file.native() + ": File exists (os error 17)");
  // With `create` off, a missing file is an error and must not appear as a side effect, hence the
  // existence check after the message.
  const auto missing = tree.home / "missing.txt";
  EXPECT_EQ(error_of(fs.call("write_text_file",
                             {{"path", missing}, {"data", "x"}, {"options", {{"create", false}}}})),
            "failed to open " + missing.native() + ": No such file or directory (os error 2)");
  EXPECT_FALSE(stdfs::exists(missing));

  ASSERT_TRUE(
      fs.call("write_text_file",
              {{"path", tree.home / "private"}, {"data", ""}, {"options", {{"mode", 0600}}}}));
  // The mode is compared exactly, so group and other rights must be absent too. The leading 0 in
  // `0600` makes it octal: the JSON carries the number 384.
  EXPECT_EQ(stdfs::status(tree.home / "private").permissions() & stdfs::perms::all,
            stdfs::perms::owner_read | stdfs::perms::owner_write);
}

// What a page writes never runs with another user's or group's rights: set-id bits asked for
// are dropped, and those of a file written over are taken away.
TEST_F(FsFilesTest, WrittenFilesNeverKeepSetIdBits) {
  const auto fresh = tree.home / "fresh";
  ASSERT_TRUE(fs.call("write_file",
                      {{"path", fresh}, {"data", base64_of("x")}, {"options", {{"mode", 06755}}}}));
  const auto existing = tree.home / "existing";
  Tree::write(existing, "old");
  // The mode is set after `Tree::write`, because writing to a file can itself clear its set-id
  // bits. 06755 is set-user-id (04000) plus set-group-id (02000) plus 0755.
  ASSERT_EQ(::chmod(existing.c_str(), 06755), 0);
  ASSERT_TRUE(fs.call("write_text_file", {{"path", existing}, {"data", "new"}}));
  const auto handle = tree.home / "handle";
  Tree::write(handle, "old");
  ASSERT_EQ(::chmod(handle.c_str(), 02755), 0);
  // Nothing is written through this handle before the check below, so the bits have to be gone as
  // a result of opening the file for writing.
  const auto opened =
      fs.call("open", {{"path", handle}, {"options", {{"write", true}, {"truncate", true}}}});
  ASSERT_TRUE(opened) << opened.error();
  const auto copied = tree.home / "copied";
  // Gives the source a set-user-id bit right before the copy, so that a copy taking over the
  // source's mode unchanged would show it.
  ASSERT_EQ(::chmod(fresh.c_str(), 04755), 0);
  ASSERT_TRUE(fs.call("copy_file", {{"fromPath", fresh}, {"toPath", copied}}));
  for (const auto& file : {fresh, existing, handle, copied}) {
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    if (file == fresh) continue;  // chmod'ed again above to be the copy's source
    // The mask 07000 covers set-user-id, set-group-id and the sticky bit: 04755 & 07000 would give
    // 04000 and fail.
    EXPECT_EQ(info.st_mode & 07000, 0u) << file;
    // Dropping the special bits must not cost the ordinary ones: 06755 has to end with the owner's
    // read, write and execute rights still there.
    EXPECT_EQ(info.st_mode & 0700, 0700u) << file;
  }
  EXPECT_EQ(Tree::read(existing), "new");
}

// A FIFO given as a file holds nothing up: every command that opens it refuses at once.
TEST_F(FsFilesTest, AFifoIsRefusedAtOnceByEveryCommandThatOpensIt) {
  const auto fifo = tree.home / "pipe";
  // No other process opens this FIFO. A blocking open for reading would wait for a writer that
  // never comes, so a regression here shows as a hanging test and not as a failed comparison.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto refusal = "failed to open " + fifo.native() + ": not a regular file";
  const struct {
    const char* command;
    json args;
  } cases[] = {
      {"read_file", with_path(fifo)},
      {"read_text_file", with_path(fifo)},
      {"copy_file", {{"fromPath", fifo}, {"toPath", tree.home / "copy"}}},
      {"open", {{"path", fifo}, {"options", {{"read", true}}}}},
      {"read_text_file_lines", with_path(fifo)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_of(fs.call(c.command, c.args)), refusal) << c.command;
  }
  // Without a reader a FIFO cannot even be opened for writing: no wait either.
  const auto written = fs.call("write_file", {{"path", fifo}, {"data", base64_of("x")}});
  EXPECT_FALSE(written);
  // The refused copy must fail on its source before it creates the target.
  EXPECT_FALSE(stdfs::exists(tree.home / "copy"));
}

// A whole read is held in memory and answered at once: past the cap it is refused before a
// byte is read (a sparse file stands for a huge one).
TEST_F(FsFilesTest, WholeReadsPastTheCapAreRefused) {
  const auto huge = tree.home / "huge.bin";
  Tree::write(huge, "");
  // 256 << 20 is 268,435,456 bytes, so this is the smallest size past the cap. Growing the file
  // this way writes no data, which keeps the test quick.
  stdfs::resize_file(huge, (std::uintmax_t{256} << 20) + 1);
  for (const char* command : {"read_file", "read_text_file"}) {
    EXPECT_EQ(error_of(fs.call(command, with_path(huge))),
              "failed to read " + huge.native() + ": the file is larger than 256 MiB")
        << command;
  }
}

TEST_F(FsFilesTest, ReadErrorsNameThePathAndTheCause) {
  Tree::write(tree.home / "dir/file", "x");
  // The `%` in `expected` stands for the row's path and is filled in by the loop. Each row needs
  // exactly one: without it `find` gives `npos` and `replace` throws. Reading a folder reports
  // "failed to read" and not "failed to open", because Linux lets a folder be opened read-only and
  // refuses only the read.
  const struct {
    const char* command;
    stdfs::path path;
    std::string expected;
  } rows[] = {
      {"read_file", tree.home / "missing",
       "failed to open %: No such file or directory (os error 2)"},
      {"read_text_file", tree.home / "dir", "failed to read %: Is a directory (os error 21)"},
      {"read_dir", tree.home / "dir/file",
       "failed to read the directory %: Not a directory (os error 20)"},
      {"read_dir", tree.home / "nowhere",
       "failed to read the directory %: No such file or directory (os error 2)"},
      {"stat", tree.home / "missing",
       "failed to get the metadata of %: No such file or directory (os error 2)"},
  };
  for (const auto& row : rows) {
    auto expected = row.expected;
    expected.replace(expected.find('%'), 1, row.path.native());
    EXPECT_EQ(error_of(fs.call(row.command, with_path(row.path))), expected) << row.command;
  }
  EXPECT_EQ(error_of(fs.call("read_file", json::object())),
            "invalid args `path` for command `read_file`: command read_file missing required key "
            "path");
}

TEST_F(FsFilesTest, ExistsAnswersFalseOnlyForMissingPaths) {
  Tree::write(tree.home / "file", "x");
  EXPECT_EQ(fs.call("exists", with_path(tree.home / "file")), json(true));
  EXPECT_EQ(fs.call("exists", with_path(tree.home / "none")), json(false));
  // Here a plain file stands where a folder would be needed. The system reports that as "Not a
  // directory", a different error from a missing entry, yet the answer is still a plain false and
  // not a failure.
  EXPECT_EQ(fs.call("exists", with_path(tree.home / "file/below")), json(false));
}

TEST_F(FsFilesTest, MakingDirectories) {
  const auto deep = tree.home / "x/y/z";
  EXPECT_EQ(error_of(fs.call("mkdir", with_path(deep))),
            "failed to create the directory " + deep.native() +
                ": No such file or directory (os error 2)");
  ASSERT_TRUE(fs.call("mkdir", with_path(deep, {{"recursive", true}})));
  EXPECT_TRUE(stdfs::is_directory(deep));
  // Again: a recursive make of what exists succeeds, a plain one does not.
  EXPECT_TRUE(fs.call("mkdir", with_path(deep, {{"recursive", true}})));
  EXPECT_EQ(error_of(fs.call("mkdir", with_path(deep))),
            "failed to create the directory " + deep.native() + ": File exists (os error 17)");
  Tree::write(tree.home / "plain", "x");
  // `recursive` forgives only folders that already exist. A file in the middle of the path is
  // still an error, and the message names the whole path asked for, not the file in the way.
  EXPECT_EQ(error_of(fs.call("mkdir", with_path(tree.home / "plain/sub", {{"recursive", true}}))),
            "failed to create the directory " + (tree.home / "plain/sub").native() +
                ": Not a directory (os error 20)");
}

TEST_F(FsFilesTest, ReadDirListsEntriesByNameWithTheirKinds) {
  Tree::write(tree.home / "list/b.txt", "x");
  stdfs::create_directories(tree.home / "list/a-dir");
  // The link leads to a regular file, yet `isFile` is expected to be false for it: an entry is
  // described as itself, not as its target. The entries are also created out of name order, so the
  // sorted listing is not just the order of creation.
  stdfs::create_symlink(tree.home / "list/b.txt", tree.home / "list/c-link");
  const auto listed = fs.call("read_dir", with_path(tree.home / "list"));
  ASSERT_TRUE(listed) << listed.error();
  EXPECT_EQ(*listed, json::parse(R"([
    {"name": "a-dir", "isDirectory": true, "isFile": false, "isSymlink": false},
    {"name": "b.txt", "isDirectory": false, "isFile": true, "isSymlink": false},
    {"name": "c-link", "isDirectory": false, "isFile": false, "isSymlink": true}])"));
}

TEST_F(FsFilesTest, RemovingFilesAndFolders) {
  Tree::write(tree.home / "full/inner/file", "x");
  Tree::write(tree.home / "single", "x");
  stdfs::create_directories(tree.home / "empty");

  EXPECT_TRUE(fs.call("remove", with_path(tree.home / "single")));
  EXPECT_TRUE(fs.call("remove", with_path(tree.home / "empty")));
  // Without `recursive` only a file or an empty folder can go. The check after this one makes sure
  // that the failed attempt took nothing from inside the folder.
  EXPECT_EQ(
      error_of(fs.call("remove", with_path(tree.home / "full"))),
      "failed to remove " + (tree.home / "full").native() + ": Directory not empty (os error 39)");
  EXPECT_TRUE(stdfs::exists(tree.home / "full/inner/file"));
  EXPECT_TRUE(fs.call("remove", with_path(tree.home / "full", {{"recursive", true}})));
  EXPECT_EQ(error_of(fs.call("remove", with_path(tree.home / "single"))),
            "failed to remove " + (tree.home / "single").native() +
                ": No such file or directory (os error 2)");
  for (const auto* gone : {"single", "empty", "full"}) {
    EXPECT_FALSE(stdfs::exists(tree.home / gone)) << gone;
  }
}

// Every file below `folder`, links included, as paths relative to it.
std::vector<std::string> inventory(const stdfs::path& folder) {
  std::vector<std::string> found;
  // By default this iterator does not descend into folders reached through links, so a link to a
  // folder counts as one entry and its target's content stays out of the list.
  for (const auto& entry : stdfs::recursive_directory_iterator(folder)) {
    found.push_back(stdfs::relative(entry.path(), folder).native());
  }
  // The order of directory iteration is unspecified, so two inventories of an unchanged tree can
  // be compared only once sorted.
  std::ranges::sort(found);
  return found;
}

// A recursive remove reaches only what the scope would let the page name itself: one hidden
// entry or one link leading out of the scope anywhere in the tree, and nothing is removed.
TEST_F(FsFilesTest, RecursiveRemoveLeavesATreeWholeWhenItHoldsWhatTheScopeRefuses) {
  struct Case {
    const char* name;
    std::function<void(const stdfs::path&)> plant;  // adds the refused entry below the tree
    const char* refused;                            // below the tree, as the refusal names it
  };
  const auto outside_file = tree.outside / "keep";
  Tree::write(outside_file, "outside");
  Tree::write(tree.home / ".ssh/id", "key");
  // The lambdas that need `tree` or `outside_file` capture them by reference, which is fine as
  // long as the table is used only inside this test. For the hidden folder the refusal names
  // `.git` itself, not the file below it.
  const Case cases[] = {
      {"hidden file deep down", [](const stdfs::path& t) { Tree::write(t / "a/b/.secret", "s"); },
       "a/b/.secret"},
      {"hidden folder", [](const stdfs::path& t) { Tree::write(t / ".git/config", "c"); }, ".git"},
      {"link leading out of scope",
       [&](const stdfs::path& t) { stdfs::create_symlink(outside_file, t / "a/out"); }, "a/out"},
      {"link into a hidden folder of home",
       [&](const stdfs::path& t) { stdfs::create_symlink(tree.home / ".ssh", t / "keys"); },
       "keys"},
      {"dangling link out of scope",
       [&](const stdfs::path& t) {
         // The target does not exist, so it cannot be fully resolved. The link still has to be
         // judged by where it points.
         stdfs::create_symlink(tree.outside / "missing", t / "a/dangling");
       },
       "a/dangling"},
  };
  for (const auto& c : cases) {
    const auto folder = tree.home / "tree";
    Tree::write(folder / "a/b/photo.jpg", "jpg");
    Tree::write(folder / "z.txt", "z");
    // Planting comes after the ordinary files because some cases put a link into `a`, which exists
    // only once `a/b/photo.jpg` is written. The inventory has to follow it, so that it includes
    // the planted entry.
    c.plant(folder);
    const auto before = inventory(folder);
    EXPECT_EQ(error_of(fs.call("remove", with_path(folder, {{"recursive", true}}))),
              "forbidden path: " + (folder / c.refused).native())
        << c.name;
    // The ordinary files matter here: a remove that deleted while it walked could take `z.txt` or
    // the photo before it met the refused entry.
    EXPECT_EQ(inventory(folder), before) << c.name;
    // Each case reuses the same folder, so the planted entry must be cleared or the next case
    // would fail on it. `remove_all` deletes links without following them.
    stdfs::remove_all(folder);
  }
  EXPECT_EQ(Tree::read(outside_file), "outside");
  EXPECT_EQ(Tree::read(tree.home / ".ssh/id"), "key");

  // A link that stays in the scope goes as a link; where it leads is kept.
  Tree::write(tree.home / "kept/file", "kept");
  Tree::write(tree.home / "tree/a/file", "a");
  stdfs::create_symlink(tree.home / "kept", tree.home / "tree/a/to-kept");
  EXPECT_TRUE(fs.call("remove", with_path(tree.home / "tree", {{"recursive", true}})));
  EXPECT_FALSE(stdfs::exists(tree.home / "tree"));
  EXPECT_EQ(Tree::read(tree.home / "kept/file"), "kept");
}

TEST_F(FsFilesTest, TheRootFoldersOfTheScopeAreNeverRemoved) {
  Tree::write(tree.home / "file", "x");
  const struct {
    stdfs::path folder;
    bool recursive;
  } cases[] = {
      {tree.home, true},
      {tree.home, false},
      {tree.folders.temp, false},  // empty: an rmdir would succeed
      {tree.folders.resource, true},
  };
  for (const auto& c : cases) {
    // `tree.home` holds a file, so a plain removal would fail anyway with "Directory not empty".
    // Expecting "forbidden path" shows that the refusal comes before the system is asked.
    EXPECT_EQ(error_of(fs.call("remove", with_path(c.folder, {{"recursive", c.recursive}}))),
              "forbidden path: " + c.folder.native())
        << c.folder;
    EXPECT_TRUE(stdfs::is_directory(c.folder)) << c.folder;
  }
  EXPECT_EQ(Tree::read(tree.home / "file"), "x");
}

TEST_F(FsFilesTest, RenameAndCopy) {
  Tree::write(tree.home / "a.txt", "alpha");
  ASSERT_TRUE(
      fs.call("rename", {{"oldPath", tree.home / "a.txt"}, {"newPath", tree.home / "b.txt"}}));
  EXPECT_FALSE(stdfs::exists(tree.home / "a.txt"));
  EXPECT_EQ(Tree::read(tree.home / "b.txt"), "alpha");
  EXPECT_EQ(error_of(fs.call("rename",
                             {{"oldPath", tree.home / "a.txt"}, {"newPath", tree.home / "c.txt"}})),
            "failed to rename " + (tree.home / "a.txt").native() + " to " +
                (tree.home / "c.txt").native() + ": No such file or directory (os error 2)");

  // A copy replaces what is at the target, and to the temporary folder through its number.
  Tree::write(tree.folders.temp / "b.txt", "old and longer");
  // Both paths are the same relative name and differ only by base folder: 21 leads to `tree.home`,
  // 12 to `tree.folders.temp`. The old target has 14 bytes and "alpha" 5, so a copy that did not
  // shorten the file would leave a tail.
  ASSERT_TRUE(
      fs.call("copy_file", {{"fromPath", "b.txt"},
                            {"toPath", "b.txt"},
                            {"options", {{"fromPathBaseDir", 21}, {"toPathBaseDir", 12}}}}));
  EXPECT_EQ(Tree::read(tree.folders.temp / "b.txt"), "alpha");

  // This must be noticed before the target is truncated, since source and target are one file and
  // its content would be lost. The read afterwards checks that.
  EXPECT_EQ(error_of(fs.call("copy_file",
                             {{"fromPath", tree.home / "b.txt"}, {"toPath", tree.home / "b.txt"}})),
            "failed to copy " + (tree.home / "b.txt").native() + " to " +
                (tree.home / "b.txt").native() + ": it is the same file");
  EXPECT_EQ(Tree::read(tree.home / "b.txt"), "alpha");
  stdfs::create_directories(tree.home / "folder");
  EXPECT_EQ(error_of(fs.call("copy_file",
                             {{"fromPath", tree.home / "folder"}, {"toPath", tree.home / "copy"}})),
            "failed to copy " + (tree.home / "folder").native() + ": not a regular file");
  EXPECT_FALSE(stdfs::exists(tree.home / "copy"));
}

TEST_F(FsFilesTest, StatAndTruncate) {
  Tree::write(tree.home / "sized", "0123456789");
  const auto info = fs.call("stat", with_path(tree.home / "sized"));
  ASSERT_TRUE(info) << info.error();
  EXPECT_EQ((*info)["size"], 10);
  EXPECT_EQ((*info)["isFile"], true);
  EXPECT_EQ((*info)["isDirectory"], false);
  EXPECT_TRUE((*info)["mtime"].is_number_integer());
  // The bound lies in 2020 when counted in milliseconds. A current time in seconds is about a
  // thousand times smaller and would fail.
  EXPECT_GT((*info)["mtime"].get<std::int64_t>(), 1'600'000'000'000);  // milliseconds

  ASSERT_TRUE(fs.call("truncate", {{"path", tree.home / "sized"}, {"len", 4}}));
  EXPECT_EQ(Tree::read(tree.home / "sized"), "0123");
  // Without `len` the file is cut to nothing.
  ASSERT_TRUE(fs.call("truncate", with_path(tree.home / "sized")));
  EXPECT_EQ(Tree::read(tree.home / "sized"), "");
  EXPECT_EQ(error_of(fs.call("truncate", {{"path", tree.home / "sized"}, {"len", -1}})),
            "invalid args `len` for command `truncate`: negative");
}

}  // namespace
}  // namespace fw::fs_test
