// Placing a file under a name without replacing what has it (the finishing step of every tool
// run and of renames picks names with it), and removing to the trash.
#include <glib.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>

#include "../src/plugins/fs/fs_internal.h"
#include "fs_test_support.h"

namespace fw::fs_test {
namespace {

// A private folder on another file system than the scratch tree (a memory file system), or
// none where the machine has no such place.
class OtherDevice {
 public:
  explicit OtherDevice(const stdfs::path& than) {
    struct stat tree {};
    if (::stat(than.c_str(), &tree) != 0) return;
    for (const char* base : {"/dev/shm", "/run/shm"}) {
      std::string pattern = std::string(base) + "/fw-place-XXXXXX";
      if (::mkdtemp(pattern.data()) == nullptr) continue;
      struct stat made {};
      if (::stat(pattern.c_str(), &made) == 0 && made.st_dev != tree.st_dev) {
        path_ = pattern;
        return;
      }
      ::rmdir(pattern.c_str());
    }
  }
  ~OtherDevice() {
    std::error_code ignored;
    if (!path_.empty()) stdfs::remove_all(path_, ignored);
  }
  const stdfs::path& path() const { return path_; }

 private:
  stdfs::path path_;
};

class FsPlaceTest : public ::testing::Test {
 protected:
  std::vector<json> scope() const {
    auto allow = global_scope();
    if (!other.path().empty()) {
      allow.emplace_back(json{{"path", other.path().native()}});
      allow.emplace_back(json{{"path", other.path().native() + "/**"}});
    }
    return allow;
  }
  Result<json> place(const stdfs::path& from, const stdfs::path& to) {
    return fs.call("rename",
                   {{"oldPath", from}, {"newPath", to}, {"options", {{"noReplace", true}}}},
                   scope());
  }

  Tree tree;
  Harness fs{tree};
  OtherDevice other{tree.root};
};

TEST_F(FsPlaceTest, ANameIsTakenOnlyWhenNothingHasIt) {
  const auto out = tree.home / "out";
  stdfs::create_directories(out / "taken-folder");
  Tree::write(out / "taken.webp", "earlier result");
  stdfs::create_symlink(tree.home / "gone", out / "dangling.webp");
  const struct {
    const char* name;
    stdfs::path target;
    bool placed;
  } cases[] = {
      {"free name", out / "photo.webp", true},
      {"a file has the name", out / "taken.webp", false},
      {"a folder has the name", out / "taken-folder", false},
      {"a link to nothing has the name", out / "dangling.webp", false},
  };
  for (const auto& c : cases) {
    const auto result = tree.folders.temp / "job-result.webp";
    Tree::write(result, "new result");
    const auto before = names_in(out);
    const auto answer = place(result, c.target);
    ASSERT_TRUE(answer) << c.name << ": " << answer.error();
    EXPECT_EQ(*answer, json(c.placed)) << c.name;
    if (c.placed) {
      EXPECT_EQ(Tree::read(c.target), "new result") << c.name;
      EXPECT_FALSE(stdfs::exists(result)) << c.name;
    } else {
      EXPECT_EQ(names_in(out), before) << c.name;
      EXPECT_EQ(Tree::read(result), "new result")
          << c.name << ": the result stays for the next try";
    }
  }
  EXPECT_EQ(Tree::read(out / "taken.webp"), "earlier result");
  EXPECT_TRUE(stdfs::is_directory(out / "taken-folder"));
  EXPECT_TRUE(stdfs::is_symlink(out / "dangling.webp"));

  // A folder moves as a whole, under the same rule.
  stdfs::create_directories(tree.home / "pages/inner");
  ASSERT_EQ(place(tree.home / "pages", out / "taken-folder"), json(false));
  ASSERT_EQ(place(tree.home / "pages", out / "pages"), json(true));
  EXPECT_TRUE(stdfs::is_directory(out / "pages/inner"));
}

// The temporary folder lies on another file system than the outputs as a rule: the result is
// copied beside its name, named only once whole, and its source goes.
TEST_F(FsPlaceTest, AcrossFileSystemsTheCopyIsNamedOnlyOnceWhole) {
  if (other.path().empty()) GTEST_SKIP() << "no second file system here";
  const auto out = tree.home / "out";
  Tree::write(out / "taken.webp", "earlier result");
  const auto result = other.path() / "job-result.webp";
  const std::string bytes(3 << 20, 'r');  // more than one copy chunk
  Tree::write(result, bytes);
  ::chmod(result.c_str(), 0640);

  ASSERT_EQ(place(result, out / "taken.webp"), json(false));
  EXPECT_EQ(Tree::read(result), bytes) << "the source stays for the next name";
  ASSERT_EQ(place(result, out / "photo.webp"), json(true));
  EXPECT_EQ(Tree::read(out / "photo.webp"), bytes);
  EXPECT_EQ(stdfs::status(out / "photo.webp").permissions(),
            stdfs::perms::owner_read | stdfs::perms::owner_write | stdfs::perms::group_read);
  EXPECT_FALSE(stdfs::exists(result));
  EXPECT_EQ(names_in(out), (std::vector<std::string>{"photo.webp", "taken.webp"}))
      << "no partial copy is left beside the result";

  // A folder is not copied between file systems; nothing moves.
  stdfs::create_directories(other.path() / "pages");
  const auto refused = place(other.path() / "pages", out / "pages");
  EXPECT_EQ(error_of(refused), "failed to rename " + (other.path() / "pages").native() + " to " +
                                   (out / "pages").native() +
                                   ": Invalid cross-device link (os error 18)");
  EXPECT_TRUE(stdfs::is_directory(other.path() / "pages"));
  EXPECT_FALSE(stdfs::exists(out / "pages"));
}

// Where the target's file system cannot make files without a name, the copy goes under a
// private name beside the target first; it never stays, placed or not.
TEST_F(FsPlaceTest, ACopyUnderAPrivateNameLeavesNothingBehind) {
  const auto out = tree.home / "out";
  Tree::write(out / "taken.webp", "earlier result");
  const auto result = tree.folders.temp / "job-result.webp";
  Tree::write(result, "new result");
  const std::string shown = "job-result.webp to out";

  auto taken = fs_detail::place_copy(result, out / "taken.webp", "job-result.webp", shown, false);
  ASSERT_TRUE(taken) << taken.error();
  EXPECT_FALSE(*taken);
  auto placed = fs_detail::place_copy(result, out / "photo.webp", "job-result.webp", shown, false);
  ASSERT_TRUE(placed) << placed.error();
  EXPECT_TRUE(*placed);
  EXPECT_EQ(Tree::read(out / "photo.webp"), "new result");
  EXPECT_EQ(Tree::read(result), "new result") << "the copy leaves its source to the caller";
  EXPECT_EQ(names_in(out), (std::vector<std::string>{"photo.webp", "taken.webp"}));
}

TEST_F(FsPlaceTest, WithoutTheOptionRenameStillReplaces) {
  Tree::write(tree.home / "a.txt", "new");
  Tree::write(tree.home / "b.txt", "old");
  ASSERT_EQ(fs.call("rename", {{"oldPath", tree.home / "a.txt"}, {"newPath", tree.home / "b.txt"}}),
            json());
  EXPECT_EQ(Tree::read(tree.home / "b.txt"), "new");
  // Both names lie in the scope, with or without the option.
  Tree::write(tree.home / "c.txt", "c");
  EXPECT_EQ(error_of(place(tree.home / "c.txt", tree.outside / "c.txt")),
            "forbidden path: " + (tree.outside / "c.txt").native());
  EXPECT_TRUE(stdfs::exists(tree.home / "c.txt"));
}

// An original removed on request goes to the trash of its file system, as the file managers
// do; where that file system has none, it is deleted. The answer tells which.
TEST_F(FsPlaceTest, RemovingToTheTrashElseDeleting) {
  const auto data = tree.root / "data";
  g_setenv("XDG_DATA_HOME", data.c_str(), TRUE);
  // GLib reads the folder once per process: never trash into the real user's trash.
  if (stdfs::path(g_get_user_data_dir()) != data)
    GTEST_SKIP() << "the data folder was read already";

  Tree::write(tree.home / "photo.png", "original");
  const auto trashed =
      fs.call("remove", with_path(tree.home / "photo.png", {{"trash", true}}), scope());
  ASSERT_TRUE(trashed) << trashed.error();
  EXPECT_EQ(*trashed, json("trashed"));
  EXPECT_FALSE(stdfs::exists(tree.home / "photo.png"));
  EXPECT_EQ(Tree::read(data / "Trash/files/photo.png"), "original");
  EXPECT_TRUE(stdfs::exists(data / "Trash/info/photo.png.trashinfo"));

  if (!other.path().empty()) {
    // A memory file system of the system's has no trash.
    Tree::write(other.path() / "photo.png", "original");
    const auto deleted =
        fs.call("remove", with_path(other.path() / "photo.png", {{"trash", true}}), scope());
    ASSERT_TRUE(deleted) << deleted.error();
    EXPECT_EQ(*deleted, json("deleted"));
    EXPECT_FALSE(stdfs::exists(other.path() / "photo.png"));
  }

  // The scope holds as for any removal, and a missing file is an error, not a trash.
  Tree::write(tree.outside / "keep", "outside");
  EXPECT_EQ(error_of(fs.call("remove", with_path(tree.outside / "keep", {{"trash", true}}))),
            "forbidden path: " + (tree.outside / "keep").native());
  EXPECT_TRUE(stdfs::exists(tree.outside / "keep"));
  const auto missing = fs.call("remove", with_path(tree.home / "gone", {{"trash", true}}));
  ASSERT_FALSE(missing);
  // With the system's error number, as every failed file operation tells it.
  EXPECT_EQ(missing.error(), "failed to move " + (tree.home / "gone").native() +
                                 " to the trash: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace fw::fs_test
