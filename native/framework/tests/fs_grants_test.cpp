// What the user chose for a window (a picked file, a picked folder, a path to save to) and the
// protected folders, as the file-system commands see them.
#include <gtest/gtest.h>

#include "fs_test_support.h"
#include "fw/path_grants.h"

namespace fw::fs_test {
namespace {

class FsGrants : public ::testing::Test {
 protected:
  void SetUp() override {
    Tree::write(tree.outside / "photos" / "a.png", "a");
    Tree::write(tree.outside / "photos" / ".hidden.png", "h");
    Tree::write(tree.outside / "photos" / "sub" / "b.png", "b");
    Tree::write(tree.outside / "other" / "c.png", "c");
    Tree::write(lib / "tool" / "tool", "the real tool");
    Tree::write(tree.home / "fake" / "tool" / "tool", "a page's tool");
    grants.protect(lib);
  }

  Result<json> read(const stdfs::path& path, const std::string& label = "main") {
    return fs.call("read_text_file", {{"path", path.string()}}, global_scope(), label);
  }
  Result<json> write(const stdfs::path& path, const std::string& label = "main") {
    return fs.call("write_text_file", {{"path", path.string()}, {"data", "new"}}, global_scope(),
                   label, kept_out());
  }
  // The deny entries the program puts on every writing command.
  std::vector<json> kept_out() const {
    return {json{{"path", "$APPDATA/lib"}}, json{{"path", "$APPDATA/lib/**"}}};
  }

  Tree tree;
  stdfs::path lib = tree.folders.app_data / "lib";
  PathGrants grants;
  Harness fs{tree, &grants};
};

TEST_F(FsGrants, APickedFileIsReadableAndItsFolderTakesOutputs) {
  const auto photo = tree.outside / "photos" / "a.png";
  EXPECT_EQ(read(photo).error(), "forbidden path: " + photo.string());
  ASSERT_TRUE(grants.grant_file("main", photo));

  EXPECT_EQ(*read(photo), "a");
  EXPECT_TRUE(write(tree.outside / "photos" / "a-converted.png"));
  EXPECT_TRUE(write(tree.outside / "photos" / "sub" / "b-converted.png"));
  EXPECT_EQ(*read(tree.outside / "photos" / "sub" / "b.png"), "b");
  // Hidden entries stay out, so does the folder beside, so does every other window.
  EXPECT_FALSE(read(tree.outside / "photos" / ".hidden.png"));
  EXPECT_FALSE(read(tree.outside / "other" / "c.png"));
  EXPECT_FALSE(write(tree.outside / "other" / "d.png"));
  EXPECT_FALSE(read(photo, "tray"));
  EXPECT_FALSE(write(tree.outside / "photos" / "x.png", "tray"));

  // A new window of the label starts without it.
  grants.drop("main");
  EXPECT_FALSE(read(photo));
}

TEST_F(FsGrants, PickedFoldersAndSavePaths) {
  ASSERT_TRUE(grants.grant_folder("main", tree.outside / "other"));
  EXPECT_EQ(*read(tree.outside / "other" / "c.png"), "c");
  EXPECT_TRUE(write(tree.outside / "other" / "new" / ".." / "d.png")
                  .error()
                  .starts_with("forbidden path"));  // ".." is never taken, granted or not
  EXPECT_TRUE(write(tree.outside / "other" / "d.png"));
  EXPECT_FALSE(read(tree.outside / "photos" / "a.png"));

  const auto target = tree.outside / "export.zip";
  ASSERT_TRUE(grants.grant_save("main", target));
  EXPECT_TRUE(write(target));
  EXPECT_FALSE(write(tree.outside / "export2.zip"));

  // Nothing of the kind for what does not exist, nor for the whole file system.
  EXPECT_FALSE(grants.grant_file("main", tree.outside / "missing.png"));
  EXPECT_FALSE(grants.grant_folder("main", "/"));
  EXPECT_FALSE(grants.grant_file("main", "relative.png"));
}

TEST_F(FsGrants, NothingMovesReplacesOrWritesIntoAProtectedFolder) {
  // The whole application folder is the pages' (global scope), the library inside it is not.
  const auto app_data = tree.folders.app_data;
  const auto fake = tree.home / "fake";
  struct Case {
    const char* what;
    const char* command;
    json args;
  };
  const std::vector<Case> cases = {
      {"the library moved away",
       "rename",
       {{"oldPath", lib.string()}, {"newPath", (tree.home / "old").string()}}},
      {"the application folder moved away",
       "rename",
       {{"oldPath", app_data.string()}, {"newPath", (tree.home / "old").string()}}},
      {"a folder moved into the library's place",
       "rename",
       {{"oldPath", fake.string()}, {"newPath", lib.string()}}},
      {"a folder moved into the application folder's place",
       "rename",
       {{"oldPath", fake.string()}, {"newPath", app_data.string()}}},
      {"a tool replaced",
       "rename",
       {{"oldPath", (fake / "tool" / "tool").string()},
        {"newPath", (lib / "tool" / "tool").string()}}},
      {"the application folder removed",
       "remove",
       {{"path", app_data.string()}, {"options", {{"recursive", true}}}}},
      {"the library removed",
       "remove",
       {{"path", lib.string()}, {"options", {{"recursive", true}}}}},
      {"a tool removed", "remove", {{"path", (lib / "tool" / "tool").string()}}},
      {"a tool copied over",
       "copy_file",
       {{"fromPath", (fake / "tool" / "tool").string()},
        {"toPath", (lib / "tool" / "tool").string()}}},
      {"a folder made in the library", "mkdir", {{"path", (lib / "evil").string()}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Even with nothing denied by the window's own entries.
    auto answer = fs.call(c.command, c.args, global_scope(), "main");
    ASSERT_FALSE(answer);
    EXPECT_TRUE(answer.error().starts_with("forbidden path: ")) << answer.error();
  }
  EXPECT_EQ(Tree::read(lib / "tool" / "tool"), "the real tool");
  // A choice inside a protected folder grants nothing.
  EXPECT_FALSE(grants.grant_file("main", lib / "tool" / "tool"));
  EXPECT_FALSE(grants.grant_folder("main", lib));
  // Other entries of the application folder stay the pages' to move.
  Tree::write(app_data / "notes.txt", "n");
  EXPECT_TRUE(fs.call("rename", {{"oldPath", (app_data / "notes.txt").string()},
                                 {"newPath", (app_data / "notes2.txt").string()}}));
}

// Raw bytes on the binary path reach what the JSON bridge reaches: the chosen places for their
// own window, and never into a protected folder, even with nothing denied by the window's own
// entries.
TEST_F(FsGrants, RawBytesKeepToTheChosenPlacesAndOutOfProtectedFolders) {
  const auto photo = tree.outside / "photos" / "a.png";
  const auto output = tree.outside / "photos" / "a-small.png";
  const auto raw = [&](const char* command, const stdfs::path& path, std::string bytes = "",
                       const std::string& label = "main", json extra = json::object()) {
    auto args = with_path(path);
    args.update(extra);
    return fs.binary(command, std::move(args), testing::body_of(std::move(bytes)), global_scope(),
                     {}, label);
  };
  const auto refusal = [](const std::shared_ptr<testing::Answer>& answer) {
    return answer->error.value_or("");
  };
  EXPECT_EQ(refusal(raw("read_file", photo)), "forbidden path: " + photo.native());
  EXPECT_EQ(refusal(raw("write_file", output, "small")), "forbidden path: " + output.native());
  ASSERT_TRUE(grants.grant_file("main", photo));

  EXPECT_EQ(raw("read_file", photo)->bytes, "a");
  const auto written = raw("write_file", output, "small");
  ASSERT_TRUE(written->done && !written->error) << refusal(written);
  EXPECT_EQ(Tree::read(output), "small");
  EXPECT_EQ(refusal(raw("read_file", photo, "", "tray")), "forbidden path: " + photo.native());
  EXPECT_EQ(refusal(raw("write_file", tree.outside / "photos" / "b.png", "x", "tray")),
            "forbidden path: " + (tree.outside / "photos" / "b.png").native());

  // The tool library: readable as any file of the application folder, never written over,
  // whole, in parts or through an open file.
  const auto tool = lib / "tool" / "tool";
  EXPECT_EQ(raw("read_file", tool)->bytes, "the real tool");
  const auto forbidden = "forbidden path: " + tool.native();
  EXPECT_EQ(refusal(raw("write_file", tool, "a page's tool")), forbidden);
  EXPECT_EQ(refusal(raw("write_file", tool, "a page's", "main", {{"more", true}})), forbidden);
  EXPECT_EQ(refusal(raw("write_file", lib / "tool" / "new", "x")),
            "forbidden path: " + (lib / "tool" / "new").native());
  EXPECT_EQ(fs.call("open", {{"path", tool.native()}, {"options", {{"write", true}}}},
                    global_scope(), "main")
                .error(),
            forbidden);
  EXPECT_EQ(Tree::read(tool), "the real tool");
  EXPECT_FALSE(stdfs::exists(lib / "tool" / "new"));
}

}  // namespace
}  // namespace fw::fs_test
