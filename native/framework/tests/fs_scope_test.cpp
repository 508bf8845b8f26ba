// Which paths file-system commands may reach: the call's scope, links, hidden folders, "..".
#include "fs_test_support.h"

namespace fw::fs_test {
namespace {

// The tests send commands through a real plugin and compare its answer, and in the refusing tests
// the disk as well, with what the scope permits. A fresh tree is built for each test, the harness
// is wired to it, and SetUp then adds visible, hidden and outside files with links between them. A
// call that names no scope gets the global one, so its refusal comes from where the path lies.
// Refusals are compared by their full text, which also fixes which path is reported.
class FsScopeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Tree::write(tree.home / "top.txt", "top");
    Tree::write(tree.home / "a/b/deep.txt", "deep");
    Tree::write(tree.home / ".hidden/secret.txt", "secret");
    Tree::write(tree.outside / "file.txt", "outside");
    // The first two links lead out of home, one to a file and one to a folder. The third leads to
    // a file inside, so the tests can tell a refusal of the target from a refusal of links as
    // such.
    stdfs::create_symlink(tree.outside / "file.txt", tree.home / "link-out");
    stdfs::create_symlink(tree.outside, tree.home / "dir-out");
    stdfs::create_symlink(tree.home / "top.txt", tree.home / "link-in");
  }

  // The harness reads the tree's folders in its constructor and stops its workers in its
  // destructor. Declared second, it is built after the tree and destroyed before it.
  Tree tree;
  Harness fs{tree};
};

std::vector<json> entries(std::initializer_list<const char*> patterns) {
  std::vector<json> out;
  for (const char* pattern : patterns) out.emplace_back(json{{"path", pattern}});
  return out;
}

TEST_F(FsScopeTest, ExistsAgainstTheScopeTable) {
  const auto home = tree.home.native();
  // A single star spans one level: top.txt matches, a/b/deep.txt does not.
  const auto home_top = entries({"$HOME/*"});
  // Entries add up: a narrow one beside a wide one must not shrink what the wide one grants.
  auto home_top_and_global = global_scope();
  home_top_and_global.insert(home_top_and_global.end(), home_top.begin(), home_top.end());
  const struct {
    const char* what;
    std::string path;
    std::vector<json> allow;
    std::vector<json> deny;
    bool allowed;
  } rows[] = {
      {"a file below home", home + "/a/b/deep.txt", global_scope(), {}, true},
      {"home itself", home, global_scope(), {}, true},
      {"a hidden folder below home", home + "/.hidden/secret.txt", global_scope(), {}, false},
      {"the hidden folder itself", home + "/.hidden", global_scope(), {}, false},
      {"'..' back into home", home + "/a/../top.txt", global_scope(), {}, false},
      {"'..' that stays inside", home + "/a/b/../b/deep.txt", global_scope(), {}, false},
      {"a link to a file outside", home + "/link-out", global_scope(), {}, false},
      {"a file through a linked folder", home + "/dir-out/file.txt", global_scope(), {}, false},
      {"a link to a file inside", home + "/link-in", global_scope(), {}, true},
      {"two levels down with home-top only", home + "/a/b/deep.txt", home_top, {}, false},
      {"top level with home-top only", home + "/top.txt", home_top, {}, true},
      {"two levels down, home-top beside the global scope",
       home + "/a/b/deep.txt",
       home_top_and_global,
       {},
       true},
      {"an empty scope", home + "/top.txt", {}, {}, false},
      {"a denied folder", home + "/a/b/deep.txt", global_scope(), entries({"$HOME/a/**"}), false},
      {"plain pattern texts as entries", home + "/top.txt", {json("$HOME/*")}, {}, true},
      {"the application's data below hidden .local",
       tree.folders.app_data.native() + "/x",
       global_scope(),
       {},
       true},
      {"the application's data with only $HOME/**",
       tree.folders.app_data.native() + "/x",
       entries({"$HOME/**"}),
       {},
       false},
      {"a relative path", "top.txt", global_scope(), {}, false},
      {"a folder outside every variable",
       tree.outside.native() + "/file.txt",
       global_scope(),
       {},
       false},
  };
  for (const auto& row : rows) {
    const auto result = fs.call("exists", with_path(row.path), row.allow, "main", row.deny);
    // Being allowed means getting an answer, whichever it is. The file x in the application's data
    // was never created, yet its row passes because the command was let through.
    if (row.allowed) {
      EXPECT_TRUE(result.has_value()) << row.what << ": " << error_of(result);
    } else {
      // The refusal repeats the path as the caller wrote it, with its ".." or link name, and not
      // the place it resolves to.
      EXPECT_EQ(error_of(result), "forbidden path: " + row.path) << row.what;
    }
  }
}

// The path is joined to the base directory first and judged afterwards. So `.hidden/secret.txt`
// below 21 becomes a path in home's hidden folder and is refused, although a base directory was
// given.
TEST_F(FsScopeTest, BaseDirectoriesPlaceRelativePathsAndShowInRefusals) {
  // 21 is the home folder, 14 the application's data folder.
  EXPECT_EQ(fs.call("exists", with_path("a/b/deep.txt", {{"baseDir", 21}})), json(true));
  // A missing file in an allowed place answers false. It is neither an error nor a refusal.
  EXPECT_EQ(fs.call("exists", with_path("missing", {{"baseDir", 14}})), json(false));
  EXPECT_EQ(error_of(fs.call("exists", with_path(".hidden/secret.txt", {{"baseDir", 21}}))),
            "forbidden path: " + tree.home.native() + "/.hidden/secret.txt");
  // An absolute path is not moved below the base directory.
  EXPECT_EQ(fs.call("exists", with_path(tree.home / "top.txt", {{"baseDir", 14}})), json(true));
  // An unknown number has an error of its own, so it is not mistaken for a forbidden path.
  EXPECT_EQ(error_of(fs.call("exists", with_path("x", {{"baseDir", 99}}))),
            "unknown base directory 99");
}

// Every command that names a path refuses one in a hidden folder and leaves the disk as it was.
TEST_F(FsScopeTest, EveryPathCommandRefusesAHiddenPathWithoutTouchingIt) {
  // The first path exists and must survive, the second does not and must not appear, and the third
  // is in scope. The third serves as the permitted end of a copy or rename whose other end is
  // hidden.
  const auto secret = tree.home / ".hidden/secret.txt";
  const auto fresh = tree.home / ".hidden/new";
  const auto visible = tree.home / "top.txt";
  // `refused` is the path the error must name. Commands with two paths appear twice, with the
  // hidden path once as source and once as target, so checking one end alone would fail a row.
  const struct {
    const char* command;
    json args;
    std::string refused;
  } rows[] = {
      {"read_file", with_path(secret), secret},
      {"read_text_file", with_path(secret), secret},
      {"read_text_file_lines", with_path(secret), secret},
      {"write_file", {{"path", secret}, {"data", base64_of("x")}}, secret},
      {"write_text_file", {{"path", fresh}, {"data", "x"}}, fresh},
      {"exists", with_path(secret), secret},
      {"stat", with_path(secret), secret},
      {"lstat", with_path(secret), secret},
      {"truncate", with_path(secret), secret},
      {"read_dir", with_path(secret.parent_path()), secret.parent_path()},
      {"mkdir", with_path(fresh, {{"recursive", true}}), fresh},
      {"remove", with_path(secret), secret},
      {"remove", with_path(secret.parent_path(), {{"recursive", true}}), secret.parent_path()},
      {"open", with_path(secret, {{"write", true}, {"truncate", true}}), secret},
      {"create", with_path(secret), secret},
      {"copy_file", {{"fromPath", visible}, {"toPath", secret}}, secret},
      {"copy_file", {{"fromPath", secret}, {"toPath", tree.home / "copy"}}, secret},
      {"rename", {{"oldPath", secret}, {"newPath", tree.home / "moved"}}, secret},
      {"rename", {{"oldPath", visible}, {"newPath", fresh}}, fresh},
      {"watch", {{"paths", {secret.parent_path()}}}, secret.parent_path()},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(error_of(fs.call(row.command, row.args)), "forbidden path: " + row.refused)
        << row.command << " " << row.args.dump();
  }
  // The disk is checked once, after the whole table, so damage done by an earlier row still shows.
  // A removed file reads as empty text and fails here too.
  EXPECT_EQ(Tree::read(secret), "secret");
  EXPECT_EQ(Tree::read(visible), "top");
  EXPECT_FALSE(stdfs::exists(fresh));
  EXPECT_FALSE(stdfs::exists(tree.home / "copy"));
  EXPECT_FALSE(stdfs::exists(tree.home / "moved"));
}

TEST_F(FsScopeTest, LinksAreJudgedByWhereTheyLeadAndWhereTheyLie) {
  // A link inside the scope to a file outside: neither the link nor the file may be removed.
  EXPECT_EQ(error_of(fs.call("remove", with_path(tree.home / "link-out"))),
            "forbidden path: " + (tree.home / "link-out").native());
  // is_symlink looks at the link itself, so this proves that the link was kept, and the next check
  // that its target was.
  EXPECT_TRUE(stdfs::is_symlink(tree.home / "link-out"));
  EXPECT_EQ(Tree::read(tree.outside / "file.txt"), "outside");

  // A link in a hidden folder that points into the scope lies outside it itself.
  stdfs::create_symlink(tree.home / "top.txt", tree.home / ".hidden/alias");
  EXPECT_EQ(error_of(fs.call("remove", with_path(tree.home / ".hidden/alias"))),
            "forbidden path: " + (tree.home / ".hidden/alias").native());
  EXPECT_TRUE(stdfs::is_symlink(tree.home / ".hidden/alias"));

  // A new file through a linked folder that leads outside is refused before it exists.
  EXPECT_EQ(error_of(fs.call("write_text_file",
                             {{"path", tree.home / "dir-out/new.txt"}, {"data", "x"}})),
            "forbidden path: " + (tree.home / "dir-out/new.txt").native());
  EXPECT_FALSE(stdfs::exists(tree.outside / "new.txt"));
}

// The call asks for a recursive removal, the case in which following the link would empty the
// folder behind it.
TEST_F(FsScopeTest, RemovingALinkToAFolderRemovesTheLinkOnly) {
  Tree::write(tree.home / "kept/file.txt", "kept");
  stdfs::create_symlink(tree.home / "kept", tree.home / "alias");
  ASSERT_TRUE(fs.call("remove", with_path(tree.home / "alias", {{"recursive", true}})));
  // symlink_status does not follow the link. A plain exists would also report false for a link
  // left dangling, and so hide a removal of the wrong thing.
  EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(tree.home / "alias")));
  EXPECT_EQ(Tree::read(tree.home / "kept/file.txt"), "kept");
}

TEST_F(FsScopeTest, LstatSeesTheLinkAndStatItsTarget) {
  const auto link = fs.call("lstat", with_path(tree.home / "link-in"));
  ASSERT_TRUE(link) << link.error();
  EXPECT_EQ((*link)["isSymlink"], true);
  EXPECT_EQ((*link)["isFile"], false);
  const auto target = fs.call("stat", with_path(tree.home / "link-in"));
  ASSERT_TRUE(target) << target.error();
  EXPECT_EQ((*target)["isSymlink"], false);
  EXPECT_EQ((*target)["isFile"], true);
  // Three bytes is the length of "top", the content of the file behind the link.
  EXPECT_EQ((*target)["size"], 3);
}

}  // namespace
}  // namespace fw::fs_test
