/*
 * Checks path handling at three levels: the lexical functions, the plugin commands that expose
 * them to pages, and the table of base directories. The first level runs one table of inputs
 * through a dispatcher. The second sends JSON arguments through a call recorder to a plugin built
 * on a fixed table, so its folder answers do not depend on the machine. The third builds the table
 * from given folders and from the user's desktop settings. In the tables of expected values a
 * leading "!" marks a failure, followed by its message.
 */
#include "fw/plugins/path_plugin.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>

#include "fw/testing/calls.h"
#include "fw/testing/scratch_folder.h"

namespace fw {
namespace {

using json = nlohmann::json;

// One row of the table below: `input` must hold at least one path, as the functions that take a
// single path read the first.
struct Lexical {
  const char* function;
  std::vector<std::string> input;
  std::optional<std::string> ext;
  // The expected text, or the expected failure after "!".
  std::string expected;
};

Result<std::string> apply(const Lexical& row) {
  const std::string_view name = row.function;
  const auto& first = row.input.front();
  if (name == "normalize") return paths::normalize(first);
  if (name == "join") return paths::join(row.input);
  // The working directory is passed in, so the expected results are the same wherever the tests
  // run.
  if (name == "resolve") return paths::resolve(row.input, "/work/dir");
  if (name == "basename") {
    // The view points into the row's own `ext`, which outlives the call.
    return paths::basename(first,
                           row.ext ? std::optional<std::string_view>(*row.ext) : std::nullopt);
  }
  if (name == "dirname") return paths::dirname(first);
  if (name == "extname") return paths::extname(first);
  // A misspelt name in a row becomes a failure text that does not match, so the row cannot pass
  // unnoticed.
  return fail("no such function");
}

TEST(PathFunctions, Table) {
  // Parent steps above the root vanish ("/a/b/../../../c" gives "/c"), while those leading out of
  // a relative path stay ("a/../../b" gives "../b"). An absolute part discards what stands before
  // it, in `join` and `resolve` alike. `basename` keeps ".mov" whole when the extension to remove
  // is all there is. `extname` answers without the dot, and tells an empty extension ("name.")
  // from none ("README", ".profile").
  const Lexical rows[] = {
      {"normalize", {"/a//b/./c/"}, {}, "/a/b/c"},
      {"normalize", {"/a/b/../../../c"}, {}, "/c"},
      {"normalize", {"a/../../b"}, {}, "../b"},
      {"normalize", {""}, {}, "."},
      {"normalize", {"/"}, {}, "/"},
      {"normalize", {"./"}, {}, "."},
      {"join", {"/home/u", "lib", "ffmpeg/ffmpeg"}, {}, "/home/u/lib/ffmpeg/ffmpeg"},
      {"join", {"/tmp/", "/abs", "x"}, {}, "/abs/x"},
      {"join", {"a", "", "b/"}, {}, "a/b"},
      {"join", {"/tmp", "x/../y"}, {}, "/tmp/y"},
      {"resolve", {"x", "y"}, {}, "/work/dir/x/y"},
      {"resolve", {"x", "/etc", "y"}, {}, "/etc/y"},
      {"basename", {"/a/b/clip.mov"}, {}, "clip.mov"},
      {"basename", {"/a/b/"}, {}, "b"},
      {"basename", {"/a/b/clip.mov"}, ".mov", "clip"},
      {"basename", {"/a/.mov"}, ".mov", ".mov"},
      {"basename", {"/"}, {}, "!path has no last component"},
      {"basename", {""}, {}, "!path has no last component"},
      {"dirname", {"/a/b/c.txt"}, {}, "/a/b"},
      {"dirname", {"/a"}, {}, "/"},
      {"dirname", {"/a//b//"}, {}, "/a"},
      {"dirname", {"name"}, {}, "."},
      {"dirname", {"/"}, {}, "!path has no parent"},
      {"extname", {"/x/archive.tar.gz"}, {}, "gz"},
      {"extname", {"/x/IMG_1.JPG"}, {}, "JPG"},
      {"extname", {"/x/name."}, {}, ""},
      {"extname", {"/x/README"}, {}, "!path does not have an extension"},
      {"extname", {"/x/.profile"}, {}, "!path does not have an extension"},
      {"extname", {"/x.d/file"}, {}, "!path does not have an extension"},
  };
  for (const auto& row : rows) {
    const auto result = apply(row);
    // Folds success and failure into one string, so a row that succeeds where it should fail shows
    // its value in the message.
    const auto shown = result ? *result : "!" + result.error();
    EXPECT_EQ(shown, row.expected) << row.function << "(" << json(row.input).dump() << ")";
  }
  EXPECT_TRUE(paths::is_absolute("/x"));
  EXPECT_FALSE(paths::is_absolute("x/y"));
}

// ------------------------------------------------------------------ commands

struct Reply {
  // `run` sets exactly one of the two, so a test can compare either member directly: an unexpected
  // outcome leaves it empty and the comparison fails.
  std::optional<json> value;
  std::optional<std::string> error;
};

class PathPluginTest : public ::testing::Test {
 protected:
  Reply run(const std::string& command, json args) {
    const auto answer = calls.call(plugin, command, std::move(args));
    if (!answer) return {std::nullopt, answer.error()};
    return {*answer, std::nullopt};
  }

  static BaseDirectories table() {
    return {{BaseDirectory::Home, "/home/u"},
            {BaseDirectory::AppData, "/home/u/.local/share/app.test"},
            {BaseDirectory::AppLog, "/home/u/.local/share/app.test/logs"},
            {BaseDirectory::Temp, "/tmp/app.test-1000"},
            {BaseDirectory::Resource, "/opt/app"},
            {BaseDirectory::Desktop, "/home/u/Desktop"}};
  }

  testing::CallRecorder calls;
  PathPlugin plugin{table()};
};

TEST_F(PathPluginTest, CommandsAnswerWithTheLexicalFunctions) {
  // The parts are joined to "/a/b/../c" and then normalised, which removes "b".
  EXPECT_EQ(run("join", {{"paths", {"/a", "b", "../c"}}}).value, json("/a/c"));
  EXPECT_EQ(run("basename", {{"path", "/a/b.txt"}, {"ext", ".txt"}}).value, json("b"));
  EXPECT_EQ(run("dirname", {{"path", "/a/b.txt"}}).value, json("/a"));
  EXPECT_EQ(run("extname", {{"path", "/a/b.txt"}}).value, json("txt"));
  EXPECT_EQ(run("extname", {{"path", "/a/README"}}).error, "path does not have an extension");
  EXPECT_EQ(run("normalize", {{"path", "/a/./b/"}}).value, json("/a/b"));
  EXPECT_EQ(run("is_absolute", {{"path", "rel"}}).value, json(false));
  // The test does not fix the working directory for this command, so it checks only that the
  // answer is absolute and ends in the given part.
  const auto resolved = run("resolve", {{"paths", {"x"}}}).value;
  ASSERT_TRUE(resolved);
  EXPECT_TRUE(resolved->get<std::string>().starts_with('/'));
  EXPECT_TRUE(resolved->get<std::string>().ends_with("/x"));
}

TEST_F(PathPluginTest, BadArgumentsAreRefusedWithTheirName) {
  EXPECT_EQ(run("basename", json::object()).error,
            "invalid args `path` for command `basename`: command basename missing required key "
            "path");
  // One element of the wrong type refuses the whole call; the number is not turned into text.
  EXPECT_EQ(run("join", {{"paths", {"a", 1}}}).error,
            "invalid args `paths` for command `join`: invalid type: integer `1`, expected a "
            "string");
  // Text that looks like a number is refused too, although the number 14 itself is a valid
  // directory.
  EXPECT_EQ(run("resolve_directory", {{"directory", "14"}}).error,
            "invalid args `directory` for command `resolve_directory`: invalid type: string "
            "\"14\", expected an integer");
  EXPECT_EQ(run("nope", json::object()).error, "Command plugin:path|nope not found");
}

TEST_F(PathPluginTest, ResolveDirectoryMapsThePageNumbersToFolders) {
  // The numbers are part of the interface to the pages, so renumbering the enum breaks them.
  // 4294967310 is 2^32 + 14: cut to 32 bits it would become 14 and wrongly answer with the AppData
  // folder. Number 22 is known but has no folder here, which gives another message than the
  // unknown 0 and 24.
  const struct {
    json args;
    std::string expected;  // "!" for a failure
  } rows[] = {
      {{{"directory", 14}}, "/home/u/.local/share/app.test"},
      {{{"directory", 17}}, "/home/u/.local/share/app.test/logs"},
      {{{"directory", 12}}, "/tmp/app.test-1000"},
      {{{"directory", 21}}, "/home/u"},
      {{{"directory", 11}, {"path", "bin/helper"}}, "/opt/app/bin/helper"},
      {{{"directory", 18}, {"path", "app-temp"}}, "/home/u/Desktop/app-temp"},
      {{{"directory", 0}}, "!unknown base directory 0"},
      {{{"directory", 24}}, "!unknown base directory 24"},
      {{{"directory", 4294967310LL}}, "!unknown base directory 4294967310"},
      {{{"directory", 22}}, "!base directory 22 is not available on this system"},
  };
  for (const auto& row : rows) {
    const auto reply = run("resolve_directory", row.args);
    // Reading `error` without a check relies on `run` setting it whenever there is no value.
    const auto shown = reply.value ? reply.value->get<std::string>() : "!" + *reply.error;
    EXPECT_EQ(shown, row.expected) << row.args.dump();
  }
}

TEST(PathDirectories, ApplicationFoldersAndScopeVariablesComeFromTheFolders) {
  Folders folders;
  folders.home = "/h";
  folders.data = "/h/.local/share";
  folders.app_data = "/h/.local/share/id";
  folders.app_config = "/h/.config/id";
  folders.app_cache = "/h/.cache/id";
  folders.app_log = "/h/.local/share/id/logs";
  folders.temp = "/t/id-1";
  folders.resource = "/opt/id";
  const auto table = base_directories(folders);
  // No plain config or cache folder is filled in above, only "/h/.config/id" and "/h/.cache/id",
  // yet the table must hold their parents.
  EXPECT_EQ(table.at(BaseDirectory::Config), "/h/.config");
  EXPECT_EQ(table.at(BaseDirectory::Cache), "/h/.cache");
  EXPECT_EQ(table.at(BaseDirectory::AppLocalData), folders.app_data);
  // These three depend on the user who runs the tests, so only their being absolute can be
  // checked.
  for (auto kind : {BaseDirectory::Desktop, BaseDirectory::Document, BaseDirectory::Download}) {
    EXPECT_TRUE(table.at(kind).is_absolute());
  }

  const auto variables = scope_variables(table);
  const std::map<std::string, std::filesystem::path> expected{
      {"APPDATA", folders.app_data}, {"APPLOG", folders.app_log},    {"DATA", folders.data},
      {"HOME", folders.home},        {"RESOURCE", folders.resource}, {"TEMP", folders.temp}};
  // Looks up only the expected names, so further variables in the result do not fail the test.
  for (const auto& [name, folder] : expected) {
    ASSERT_TRUE(variables.contains(name)) << name;
    EXPECT_EQ(variables.at(name), folder) << name;
  }
}

// "Desktop", "Documents" and "Downloads" are the folders the user's desktop names for them
// (xdg-user-dirs), in any language and anywhere; the usual names below home where it names none.
TEST(PathDirectories, TheUsersFoldersAreTheDesktopsNamedOnes) {
  testing::ScratchFolder scratch{"user-dirs"};
  const auto home = scratch / "home";
  const auto config = scratch / "config";
  std::filesystem::create_directories(config);
  // Covers three cases: a folder below home written with $HOME, one outside home given as an
  // absolute path, and no entry for documents, which must fall back to "Documents" below home. The
  // stream closes with the statement, so the file is complete before GLib reads it.
  std::ofstream(config / "user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                                              "XDG_DOWNLOAD_DIR=\""
                                           << (scratch / "elsewhere/Downloads").native() << "\"\n";
  // Both variables must be set before the first GLib call that asks for these folders; the check
  // below skips the test if another one came first.
  g_setenv("HOME", home.c_str(), TRUE);
  g_setenv("XDG_CONFIG_HOME", config.c_str(), TRUE);
  // GLib reads both once per process.
  if (std::filesystem::path(g_get_user_config_dir()) != config ||
      std::filesystem::path(g_get_home_dir()) != home) {
    GTEST_SKIP() << "the folders were read already in this process";
  }
  // GLib keeps the special folders it has read, so without this it could answer from before the
  // file was written.
  g_reload_user_special_dirs_cache();
  Folders folders;
  folders.home = home;
  const auto table = base_directories(folders);
  EXPECT_EQ(table.at(BaseDirectory::Desktop), home / "Schreibtisch");
  EXPECT_EQ(table.at(BaseDirectory::Download), scratch / "elsewhere/Downloads");
  EXPECT_EQ(table.at(BaseDirectory::Document), home / "Documents");
}

}  // namespace
}  // namespace fw
