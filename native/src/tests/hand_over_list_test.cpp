// Reading the list file of a menu link: only a regular file of the user directly inside the
// private hand-over folder is read, whatever path a link names.
#include "commands/hand_over_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>

#include "fw/testing/scratch_folder.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using fw::testing::ScratchFolder;

// Replaces what the file held, so a path can be written again in a loop. The temporary stream
// closes at the end of the statement, so the bytes are in the file on return. The parent folder
// must already exist.
void write(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// Gives each test a fresh tree: a private hand-over folder nested in a cache folder, and a
// separate folder that stands for any place outside it.
class HandOverList : public ::testing::Test {
 protected:
  HandOverList() {
    fs::create_directories(folder);
    // Replaces the mode that the process umask left, so the folder is 0700 wherever the tests run.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directories(elsewhere);
  }

  // Must stay the first member: the paths below are built from it in declaration order, before the
  // constructor body creates the folders.
  ScratchFolder scratch;
  const fs::path cache = scratch / "cache";
  const fs::path folder = cache / "com.app.vantorel" / "hand-over";
  const fs::path elsewhere = scratch / "elsewhere";
};

TEST_F(HandOverList, TextIsDecodedAndLineEndsKept) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string text;
  };
  // Broken input is replaced per sequence, not per byte: the lone E9 gives one U+FFFD, and the
  // cut-off pair F0 9F also gives one, written here as EF BF BD.
  const Case cases[] = {
      {"one path per line", "/a b/c.png\n/d/é.mp4\n", "/a b/c.png\n/d/é.mp4\n"},
      {"carriage returns stay", "/a\r\n/b\r\n", "/a\r\n/b\r\n"},
      {"a leading byte-order mark goes", "\xEF\xBB\xBF/a\n", "/a\n"},
      {"a later byte-order mark stays", "/a\xEF\xBB\xBF\n", "/a\xEF\xBB\xBF\n"},
      {"bytes that are not UTF-8 become U+FFFD", "/caf\xE9\n/\xF0\x9F\n",
       "/caf\xEF\xBF\xBD\n/\xEF\xBF\xBD\n"},
      {"an empty file", "", ""},
  };
  for (const auto& c : cases) {
    // Written anew for each case because a successful read removes the file.
    write(folder / "list-1", c.bytes);
    auto text = read_list_file(folder, (folder / "list-1").string());
    ASSERT_TRUE(text) << c.what << ": " << text.error();
    EXPECT_EQ(*text, c.text) << c.what;
  }
}

TEST_F(HandOverList, OnlyARegularFileOfTheUserDirectlyInsideTheFolderIsRead) {
  write(folder / "list", "/a\n");
  write(elsewhere / "list", "/etc/shadow\n");
  fs::create_directories(folder / "sub");
  write(folder / "sub" / "list", "/a\n");
  // Its path begins with the same characters as the hand-over folder's, so a bare string prefix
  // check would let it through.
  fs::create_directories(cache / "com.app.vantorel" / "hand-over-2");
  write(cache / "com.app.vantorel" / "hand-over-2" / "list", "/a\n");
  fs::create_symlink(elsewhere / "list", folder / "link-out");
  // Leads to a list that would be accepted under its own name, which shows that the link itself is
  // the reason for refusal.
  fs::create_symlink(folder / "list", folder / "link-in");
  fs::create_symlink(folder, scratch / "alias");
  // A plain blocking open would wait here for a writer, so this entry also shows that the reader
  // does not hang.
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);

  const std::string in = folder.string();
  // The path appears in the message exactly as it was passed, with its dots and trailing slash.
  const auto outside = [](const std::string& p) {
    return "List file is outside the hand-over folder: " + p;
  };
  const auto not_regular = [](const std::string& p) {
    return "List file is not a regular file: " + p;
  };
  struct Case {
    std::string path;
    std::string expected;  // the error; empty when the file is read
  };
  // A doubled slash is tolerated, but "." and ".." steps are refused even when they lead back to
  // the list. Location is judged before file type: /sub/list is outside, while /sub is directly
  // inside and fails as not regular.
  const Case cases[] = {
      {in + "/list", ""},
      {in + "//list", ""},
      {(elsewhere / "list").string(), outside((elsewhere / "list").string())},
      {in + "/sub/list", outside(in + "/sub/list")},
      {in + "-2/list", outside(in + "-2/list")},
      {in + "/../hand-over/list", outside(in + "/../hand-over/list")},
      {in + "/sub/../list", outside(in + "/sub/../list")},
      {in + "/./list", outside(in + "/./list")},
      {(scratch / "alias" / "list").string(), outside((scratch / "alias" / "list").string())},
      {in + "/list/", outside(in + "/list/")},
      {in, outside(in)},
      {"list", "List file path is not absolute: list"},
      {"cache/com.app.vantorel/hand-over/list",
       "List file path is not absolute: cache/com.app.vantorel/hand-over/list"},
      {"", "List file path is not absolute: "},
      {in + "/link-out", not_regular(in + "/link-out")},
      {in + "/link-in", not_regular(in + "/link-in")},
      {in + "/fifo", not_regular(in + "/fifo")},
      {in + "/sub", not_regular(in + "/sub")},
      {in + "/missing", "Cannot read list file " + in + "/missing: No such file or directory"},
  };
  for (const auto& c : cases) {
    // Several refused paths lead to this file, so it must exist for their refusal to be about the
    // path.
    write(folder / "list", "/a\n");  // a list that was read is gone
    auto text = read_list_file(folder, c.path);
    if (c.expected.empty()) {
      EXPECT_TRUE(text) << c.path << ": " << text.error();
    } else {
      ASSERT_FALSE(text) << c.path << " was read";
      EXPECT_EQ(text.error(), c.expected);
    }
  }
}

TEST_F(HandOverList, AFolderThatIsALinkIsRefusedButLinkedParentsAreNot) {
  // The hand-over folder itself replaced by a link to a folder of someone's choosing.
  const auto linked = scratch / "linked-cache" / "hand-over";
  fs::create_directories(linked.parent_path());
  fs::create_symlink(elsewhere, linked);
  // Tries the file both through the link and under its real name; neither is accepted when the
  // folder argument is a link.
  for (const auto& path : {linked / "list", elsewhere / "list"}) {
    write(elsewhere / "list", "/a\n");
    auto text = read_list_file(linked, path.string());
    ASSERT_FALSE(text) << path;
    EXPECT_EQ(text.error(), "List file is outside the hand-over folder: " + path.string());
  }

  // A cache folder that is itself a link (a home on another disk) is the user's own choice: the
  // list is read under either name.
  fs::create_symlink(cache, scratch / "cache-link");
  const auto through_link = scratch / "cache-link" / "com.app.vantorel" / "hand-over";
  // The second path is spelled without the link while the folder argument goes through it, so
  // comparing the two texts alone would refuse it.
  for (const auto& path : {through_link / "list", folder / "list"}) {
    write(folder / "list", "/b\n");
    auto text = read_list_file(through_link, path.string());
    ASSERT_TRUE(text) << path << ": " << text.error();
    EXPECT_EQ(*text, "/b\n");
  }
}

// A list serves one hand-over: the file read is removed, a file refused stays where it is.
TEST_F(HandOverList, AListIsRemovedOnceItHasBeenRead) {
  write(folder / "list", "/a\n");
  write(elsewhere / "list", "/b\n");
  fs::create_symlink(elsewhere / "list", folder / "link-out");
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);

  auto text = read_list_file(folder, (folder / "list").string());
  ASSERT_TRUE(text) << text.error();
  EXPECT_EQ(*text, "/a\n");
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "list")));
  // The same call again now fails as for any missing file.
  text = read_list_file(folder, (folder / "list").string());
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error(),
            "Cannot read list file " + (folder / "list").string() + ": No such file or directory");

  for (const auto* refused : {"link-out", "fifo"}) {
    EXPECT_FALSE(read_list_file(folder, (folder / refused).string())) << refused;
    // symlink_status looks at the entry itself; following link-out would test its target instead.
    EXPECT_TRUE(fs::exists(fs::symlink_status(folder / refused))) << refused;
  }
  EXPECT_FALSE(read_list_file(folder, (elsewhere / "list").string()));
  // This file is also the target of link-out, so it has survived a refusal through the link and
  // one by its own path.
  EXPECT_TRUE(fs::exists(elsewhere / "list"));
}

TEST_F(HandOverList, SizeIsCapped) {
  const auto path = folder / "list";
  // The limit is inclusive: exactly the maximum is read, one byte more is refused.
  for (const auto size : {kMaxHandOverListBytes, kMaxHandOverListBytes + 1}) {
    // resize_file needs an existing file, and the first round's read has removed it.
    write(path, "");
    fs::resize_file(path, size);
    auto text = read_list_file(folder, path.string());
    if (size == kMaxHandOverListBytes) {
      ASSERT_TRUE(text) << text.error();
      // The file was extended with zero bytes, each valid UTF-8 on its own, so decoding keeps the
      // length.
      EXPECT_EQ(text->size(), size);
    } else {
      ASSERT_FALSE(text);
      EXPECT_EQ(text.error(), "List file is larger than 16 MiB: " + path.string());
    }
  }
}

TEST_F(HandOverList, FilesOfOtherUsersAreRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file away";
  const auto path = folder / "list";
  write(path, "/a\n");
  // Root can still open the file, so the refusal comes from the ownership check and not from a
  // permission error.
  ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  auto text = read_list_file(folder, path.string());
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error(), "List file is not owned by the user: " + path.string());

  // A hand-over folder that is not the user's is not theirs to hand over through.
  ASSERT_EQ(::chown(path.c_str(), 0, 0), 0);
  // The list belongs to root again by now, so only the folder's owner can cause the refusal.
  ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
  text = read_list_file(folder, path.string());
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error(), "List file is outside the hand-over folder: " + path.string());
}

TEST(HandOverFolder, IsWhereTheFileManagerActionsWriteTheirLists) {
  ScratchFolder scratch;
  ::setenv("XDG_CACHE_HOME", scratch.path().c_str(), 1);
  // The variable has to be set during this call. It is cleared before the assertions, so a failing
  // one cannot leave it set for later tests.
  auto folders = fw::resolve_folders("com.app.vantorel");
  ::unsetenv("XDG_CACHE_HOME");
  ASSERT_TRUE(folders) << folders.error();
  EXPECT_EQ(hand_over_folder(*folders), scratch.path() / "com.app.vantorel" / "hand-over");
}

}  // namespace
}  // namespace vantorel
