// The pluginkit stand-in: installs and removes the file-manager menu entries in the user's
// data folder.
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "file_probes.h"
#include "fw/gobject.h"
#include "fw/testing/scratch_folder.h"
#include "stand_in_runner.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using fw::testing::ScratchFolder;
using testing::mode_of;
using testing::Outcome;
using testing::read_file;

// The identifier the program answers to here; the table in RefusesWhatItCannotDo shows that
// another one, or an empty one, ends with exit code 1.
constexpr const char* kExtension = "com.vantorel.sync.FinderSyncExtension";

// Tells whether a file was replaced between two runs: a new file renamed over the old one has
// another inode. Uses lstat, so a link is examined itself and not its target. A path that cannot
// be examined gives 0, so two failed readings would compare equal.
ino_t inode_of(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Lists what lies below `root` as paths relative to it. Folders are left out, so an emptied folder
// goes unnoticed here and the tests ask for it with fs::exists. A missing root sets `error` and
// yields an empty list.
std::vector<fs::path> files_below(const fs::path& root) {
  std::vector<fs::path> found;
  std::error_code error;
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end;
       it.increment(error)) {
    if (!it->is_directory()) found.push_back(fs::relative(it->path(), root));
  }
  // Directory order is unspecified, so only a sorted list can be compared with an earlier listing
  // or with a literal one.
  std::ranges::sort(found);
  return found;
}

// The argument list a desktop-file Exec line (Dolphin, Nemo) gives for one chosen file.
std::vector<std::string> exec_argv(const fs::path& file, const char* group) {
  // The line is decoded in the layers in which it was encoded: key-file escapes first, then field
  // codes, then shell quoting. A file that does not load, a missing key or a line that does not
  // parse leaves the result empty, and the caller's comparison fails.
  const fw::GKeyFilePtr keys(g_key_file_new());
  std::vector<std::string> argv;
  if (g_key_file_load_from_file(keys.get(), file.c_str(), G_KEY_FILE_NONE, nullptr)) {
    const fw::GCharPtr exec(g_key_file_get_string(keys.get(), group, "Exec", nullptr));
    std::string line = exec ? exec.get() : "";
    const auto field = line.find("%F");
    // The inserted path has its own quotes because it contains a blank; without them the shell
    // parser would split it into two arguments.
    if (field != std::string::npos) line.replace(field, 2, "'/chosen file'");
    // A doubled percent sign stands for one. After erasing the first, `at` steps over the one that
    // stays, so "100%%" becomes "100%" and "%%%%" becomes "%%" instead of shrinking to one.
    for (size_t at = 0; (at = line.find("%%", at)) != std::string::npos; ++at) line.erase(at, 1);
    char** raw_parsed = nullptr;
    // Splits and unquotes as a shell would but expands nothing, so a "$HOME" inside a folder name
    // stays plain text. The array is handed to its owner only after success.
    if (g_shell_parse_argv(line.c_str(), nullptr, &raw_parsed, nullptr)) {
      const fw::GStrvPtr parsed(raw_parsed);
      for (char** arg = parsed.get(); *arg; ++arg) argv.emplace_back(*arg);
    }
  }
  return argv;
}

// Runs the real program with its data folder redirected into the scratch folder. The fixture
// doesn't create `data_` itself, so a test can take its absence as proof that a run wrote nothing.
class Pluginkit : public ::testing::Test {
 protected:
  // Takes the program as a parameter so that a test can start a copy from another folder, where a
  // different host, or none, lies beside it.
  Outcome run(const std::vector<std::string>& args, const fs::path& program) {
    return testing::run_program(program, args, {{"XDG_DATA_HOME", data_.string()}});
  }
  Outcome run(const std::vector<std::string>& args) {
    return run(args, testing::stand_in("pluginkit"));
  }
  Outcome use() { return run({"-e", "use", "-i", kExtension}); }
  Outcome ignore() { return run({"-e", "ignore", "-i", kExtension}); }

  ScratchFolder scratch_;
  // Built from `scratch_`, which must therefore stay declared above it: members are initialised in
  // declaration order.
  fs::path data_ = scratch_ / "data";
  // Resolved with canonical because the entries are expected to name the host by its real path; a
  // path that still held a link or ".." would not match them.
  fs::path host_ = fs::canonical(testing::stand_in("VantorelSync"));
};

TEST_F(Pluginkit, UseWritesTheEntriesOfEveryFileManager) {
  const Outcome outcome = use();
  ASSERT_EQ(outcome.exit_code, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");

  // Each row gives a file, its exact permission bits and pieces of text that must occur somewhere
  // in it. The rest of the content is left open.
  const struct {
    const char* path;
    unsigned mode;
    std::vector<std::string> contains;
  } cases[] = {
      {"nautilus/scripts/Vantorel/Images/Convert Image",
       0755,
       {"#!/bin/sh\n", "exec '" + host_.string() + "' --action image-convert \"$@\"\n"}},
      {"nautilus/scripts/Vantorel/PDF/Merge PDFs", 0755, {"--action pdf-merge \"$@\""}},
      {"nautilus/scripts/Vantorel/Files/Rename Files", 0755, {"--action batch-rename \"$@\""}},
      {"nemo/actions/vantorel-video-trim.nemo_action",
       0644,
       {"[Nemo Action]\n", "Name=Vantorel: Trim Video\n", "Selection=notnone\n",
        "Extensions=mp4;mov;avi;mkv;webm;\n", "Quote=double\n"}},
      {"nemo/actions/vantorel-batch-rename.nemo_action", 0644, {"Extensions=any;\n"}},
      // KIO ignores service menus of the user that are not executable.
      {"kio/servicemenus/vantorel-image.desktop",
       0755,
       {"Type=Service\n", "X-KDE-Submenu=Vantorel\n", "image/png;", "image/jpeg;",
        "[Desktop Action imageRotate90Cw]\n"}},
      {"kio/servicemenus/vantorel-audio.desktop", 0755, {"audio/mpeg;", "Name=Convert Audio\n"}},
      {"kio/servicemenus/vantorel-files.desktop", 0755, {"MimeType=all/allfiles;\n"}},
  };
  for (const auto& c : cases) {
    const fs::path path = data_ / c.path;
    EXPECT_EQ(mode_of(path), c.mode) << c.path;
    const std::string content = read_file(path);
    for (const auto& part : c.contains)
      EXPECT_NE(content.find(part), std::string::npos) << c.path << ": " << part;
  }
  // Compares the arguments after parsing instead of the raw Exec text, so the way the program
  // quotes may change as long as the same four arguments come out.
  EXPECT_EQ(exec_argv(data_ / "kio/servicemenus/vantorel-pdf.desktop", "Desktop Action pdfSplit"),
            (std::vector<std::string>{host_.string(), "--action", "pdf-split", "/chosen file"}));
  EXPECT_EQ(exec_argv(data_ / "nemo/actions/vantorel-image-crop.nemo_action", "Nemo Action"),
            (std::vector<std::string>{host_.string(), "--action", "image-crop", "/chosen file"}));
}

TEST_F(Pluginkit, UseAgainChangesNothingAndRepairsWhatWasChanged) {
  ASSERT_EQ(use().exit_code, 0);
  // Taken before the damage; the later comparison shows that a second run neither adds nor loses a
  // file.
  const auto files = files_below(data_);
  const fs::path script = data_ / "nautilus/scripts/Vantorel/Images/Crop Image";
  const fs::path nemo = data_ / "nemo/actions/vantorel-pdf-split.nemo_action";
  const std::string original = read_file(nemo);
  const ino_t script_inode = inode_of(script);
  // Two kinds of damage: this entry keeps its mode but loses its content, while the script below
  // keeps its content but drops from 0755 to 0600. Both must be noticed.
  std::ofstream(nemo) << "broken";
  fs::permissions(script, fs::perms::owner_read | fs::perms::owner_write);

  ASSERT_EQ(use().exit_code, 0);
  EXPECT_EQ(files_below(data_), files);
  EXPECT_EQ(read_file(nemo), original);
  EXPECT_EQ(mode_of(script), 0755u);

  // An entry already as wanted is not written again.
  const ino_t repaired = inode_of(script);
  ASSERT_EQ(use().exit_code, 0);
  // The same inode after a third run shows that no new file took the script's place.
  EXPECT_EQ(inode_of(script), repaired);
  // Rules out the 0 that inode_of gives for a failed lstat, so the script was really there after
  // the first run.
  EXPECT_NE(script_inode, 0u);
  // No temporary file is left behind anywhere.
  for (const auto& file : files_below(data_))
    EXPECT_FALSE(file.filename().string().starts_with(".")) << file;
}

TEST_F(Pluginkit, IgnoreRemovesOurEntriesAndNothingElse) {
  ASSERT_EQ(use().exit_code, 0);
  // Files of the user beside ours, also under our names, carry no marker and stay.
  std::ofstream(data_ / "nemo/actions/vantorel-mine.nemo_action") << "[Nemo Action]\n";
  // Lacks the "vantorel-" prefix as well as the marker, unlike the two desktop-style files around
  // it that share our prefix.
  std::ofstream(data_ / "nemo/actions/other.nemo_action") << "[Nemo Action]\n";
  std::ofstream(data_ / "nautilus/scripts/Vantorel/Images/My Script") << "#!/bin/sh\n";
  std::ofstream(data_ / "kio/servicemenus/vantorel-extra.desktop") << "[Desktop Entry]\n";

  const Outcome outcome = ignore();
  ASSERT_EQ(outcome.exit_code, 0) << outcome.err;
  // The literal list is in sorted order to match files_below. The Images folder survives this run
  // because the user's script still lies in it.
  EXPECT_EQ(files_below(data_), (std::vector<fs::path>{
                                    "kio/servicemenus/vantorel-extra.desktop",
                                    "nautilus/scripts/Vantorel/Images/My Script",
                                    "nemo/actions/other.nemo_action",
                                    "nemo/actions/vantorel-mine.nemo_action",
                                }));
  // With the last user file gone the folders are empty. A second ignore has no entry left to
  // delete here, yet must still clear away the empty Vantorel tree.
  ASSERT_TRUE(fs::remove(data_ / "nautilus/scripts/Vantorel/Images/My Script"));
  ASSERT_EQ(ignore().exit_code, 0);
  EXPECT_FALSE(fs::exists(data_ / "nautilus/scripts/Vantorel"));
}

TEST_F(Pluginkit, IgnoreFindsOurEntriesWhenAFileManagerFolderIsGone) {
  ASSERT_EQ(use().exit_code, 0);
  // Removes whole folders after the install, so ignore meets missing directories for two of the
  // three file managers and must still reach the service menus of the third.
  fs::remove_all(data_ / "nautilus");
  fs::remove_all(data_ / "nemo");
  ASSERT_EQ(ignore().exit_code, 0);
  EXPECT_EQ(files_below(data_), std::vector<fs::path>{});
}

TEST_F(Pluginkit, UseRemovesEntriesOfOursThatAreNoLongerOffered) {
  fs::create_directories(data_ / "nautilus/scripts/Vantorel/Fonts");
  const fs::path stale = data_ / "nautilus/scripts/Vantorel/Fonts/Convert Font";
  // The marker comment is what makes a file ours. In a script it follows the "#!" line, which has
  // to come first; in the Nemo file below it can lead.
  std::ofstream(stale) << "#!/bin/sh\n# vantorel-file-manager-action\n";
  fs::create_directories(data_ / "nemo/actions");
  const fs::path stale_nemo = data_ / "nemo/actions/vantorel-font-convert.nemo_action";
  std::ofstream(stale_nemo) << "# vantorel-file-manager-action\n[Nemo Action]\n";

  ASSERT_EQ(use().exit_code, 0);
  EXPECT_FALSE(fs::exists(stale));
  // The Fonts folder held nothing but the stale script, so it has to go along with it.
  EXPECT_FALSE(fs::exists(stale.parent_path()));
  EXPECT_FALSE(fs::exists(stale_nemo));
}

TEST_F(Pluginkit, RefusesWhatItCannotDo) {
  // Exit code 1 is for a well-formed call with an unknown identifier, 2 for a call of the wrong
  // shape: missing, repeated, unknown or surplus options. An empty identifier counts as
  // well-formed, so it gives 1.
  const struct {
    std::vector<std::string> args;
    int exit_code;
    const char* err;
  } cases[] = {
      {{"-e", "use", "-i", "com.example.Other"},
       1,
       "pluginkit: no plug-in with identifier com.example.Other\n"},
      {{"-e", "ignore", "-i", ""}, 1, "pluginkit: no plug-in with identifier \n"},
      {{}, 2, "usage: pluginkit -e use|ignore -i IDENTIFIER\n"},
      {{"-e", "use"}, 2, "usage: pluginkit -e use|ignore -i IDENTIFIER\n"},
      {{"-e", "enable", "-i", kExtension}, 2, "usage: pluginkit -e use|ignore -i IDENTIFIER\n"},
      {{"-e", "use", "-i", kExtension, "-x"}, 2, "usage: pluginkit -e use|ignore -i IDENTIFIER\n"},
      {{"-e", "use", "-e", "use", "-i", kExtension},
       2,
       "usage: pluginkit -e use|ignore -i IDENTIFIER\n"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = run(c.args);
    EXPECT_EQ(outcome.exit_code, c.exit_code) << ::testing::PrintToString(c.args);
    EXPECT_EQ(outcome.err, c.err) << ::testing::PrintToString(c.args);
  }
  // Has to stand before the successful run below, which creates the folder.
  EXPECT_FALSE(fs::exists(data_));

  // The options may come in either order.
  EXPECT_EQ(run({"-i", kExtension, "-e", "use"}).exit_code, 0);
}

TEST_F(Pluginkit, WithoutTheHostBesideItInstallsNothing) {
  const fs::path alone = scratch_ / "alone";
  fs::create_directories(alone);
  // Copies the program without its host. The error must then name the path beside the copy, which
  // shows that the host is looked up relative to the running program.
  fs::copy_file(testing::stand_in("pluginkit"), alone / "pluginkit");
  const Outcome outcome = run({"-e", "use", "-i", kExtension}, alone / "pluginkit");
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(outcome.err,
            "pluginkit: the host program is missing: " + (alone / "VantorelSync").string() + "\n");
  EXPECT_FALSE(fs::exists(data_));
}

// The entries start the host through a shell or an Exec line: a folder name with quotes,
// blanks, "$" and "%" must still reach the same program.
TEST_F(Pluginkit, EntriesRunTheHostFromAnAwkwardlyNamedFolder) {
  // One name that combines a single quote, double quotes, blanks, a variable and a percent sign,
  // so each quoting layer of the entries has something to get wrong.
  const fs::path tree = scratch_ / "it's a \"tree\" $HOME 100%";
  fs::create_directories(tree / "bin");
  fs::copy_file(testing::stand_in("pluginkit"), tree / "bin" / "pluginkit");
  fs::copy_file(testing::stand_in("VantorelSync"), tree / "bin" / "VantorelSync");
  const fs::path record = scratch_ / "record";
  // Takes the place of the program that the host hands its link to. The shell repeats the printf
  // format for each argument, so `record` gets one argument per line.
  std::ofstream(tree / "Vantorel")
      << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << record.string() << "'\n";
  fs::permissions(tree / "Vantorel", fs::perms::owner_all);
  ASSERT_EQ(run({"-e", "use", "-i", kExtension}, tree / "bin" / "pluginkit").exit_code, 0);

  const fs::path host = tree / "bin" / "VantorelSync";
  EXPECT_EQ(
      exec_argv(data_ / "kio/servicemenus/vantorel-video.desktop", "Desktop Action videoTrim"),
      (std::vector<std::string>{host.string(), "--action", "video-trim", "/chosen file"}));
  EXPECT_EQ(exec_argv(data_ / "nemo/actions/vantorel-audio-convert.nemo_action", "Nemo Action"),
            (std::vector<std::string>{host.string(), "--action", "audio-convert", "/chosen file"}));

  const fs::path picture = scratch_ / "holiday picture.png";
  std::ofstream(picture) << "png";
  // Runs the script for real, with a picture whose name holds a blank, so the whole chain from
  // script to host to recorded link is covered.
  const Outcome outcome = testing::run_program(
      "/bin/sh",
      {(data_ / "nautilus/scripts/Vantorel/Images/Resize Image").string(), picture.string()},
      {{"XDG_CACHE_HOME", (scratch_ / "cache").string()}});
  ASSERT_EQ(outcome.exit_code, 0) << outcome.err;
  // The record may appear after the script has returned. Polls up to 200 times at 10 ms, about two
  // seconds, and stops early once the file exists.
  for (int i = 0; i < 200 && !fs::exists(record); ++i) g_usleep(10'000);
  // The shell creates the file for its redirection before printf writes to it, so existence alone
  // does not mean that the text is there yet.
  g_usleep(50'000);
  EXPECT_TRUE(read_file(record).starts_with("vantorel://menu?action=image-resize&file="))
      << read_file(record);
}

}  // namespace
}  // namespace vantorel
