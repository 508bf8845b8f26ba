// The tool archives of the build: what the manifest lists, what each archive installs, and the
// shims that stand in where Debian's programs differ from what the engine expects.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "commands/archive_digests.h"
#include "commands/archive_unpacker.h"
#include "file_probes.h"
#include "fw/testing/scratch_folder.h"
#include "stand_in_runner.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using fw::testing::ScratchFolder;
using testing::Outcome;
using testing::run_program;

const fs::path kArchives = VANTOREL_LIBRARIES_DIR;
const fs::path kSources = VANTOREL_TOOL_ARCHIVE_SOURCES;

using testing::read_file;

std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

nlohmann::json manifest(const fs::path& folder) {
  return nlohmann::json::parse(read_file(folder / "digests.json"));
}

// Every program of every archive, at the paths the engine starts them by.
const std::map<std::string, std::vector<std::string>> kPrograms = {
    {"webp-x86_64", {"bin/cwebp"}},
    {"magick", {"Magick.app/Contents/MacOS/magick"}},
    {"pngquant", {"pngquant"}},
    {"jpegoptim", {"jpegoptim"}},
    {"ffmpeg", {"ffmpeg", "ffprobe"}},
    {"yt-dlp_macos", {"yt-dlp_macos"}},
    {"scripts", {"kill-all.sh"}},
    {"gs", {"gs"}},
    {"xpdf", {"pdftoppm", "pdftopng", "pdftohtml"}},
    {"woff2", {"woff2_decompress"}},
    {"fontforge", {"FontForge.app/Contents/MacOS/FontForge"}},
};

// Installs every archive of the build into a tool library of the test's own.
class ToolArchives : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new ScratchFolder();
    fs::create_directories(library());
    const auto listed = manifest(kArchives);
    for (const auto& [name, digest] : listed.items()) {
      auto unpacked =
          unpack::unpack_file(kArchives / (name + ".tar.gz"), library(), library() / name);
      ASSERT_TRUE(unpacked) << name << ": " << unpacked.error();
    }
  }
  static void TearDownTestSuite() { delete scratch_; }

  static fs::path library() { return scratch_->path() / "lib"; }
  static fs::path program(const std::string& archive, const std::string& path) {
    return library() / archive / path;
  }

  ScratchFolder work_;
  static inline ScratchFolder* scratch_ = nullptr;
};

TEST_F(ToolArchives, TheManifestListsEveryArchiveWithItsDigest) {
  const auto listed = manifest(kArchives);
  std::set<std::string> names;
  for (const auto& [name, digest] : listed.items()) {
    names.insert(name);
    EXPECT_EQ(digest, sha256_hex(read_file(kArchives / (name + ".tar.gz")))) << name;
  }
  std::set<std::string> expected;
  for (const auto& [name, programs] : kPrograms) expected.insert(name);
  EXPECT_EQ(names, expected);
}

TEST_F(ToolArchives, EachProgramIsAnExecutableThatNamesItsProgramByAbsolutePath) {
  const std::regex absolute(R"(/usr/bin/[A-Za-z0-9_.+-]+)");
  for (const auto& [archive, programs] : kPrograms) {
    for (const auto& path : programs) {
      const auto file = program(archive, path);
      ASSERT_EQ(::access(file.c_str(), X_OK), 0) << file;
      EXPECT_EQ(testing::mode_of(file), 0755u) << file;
      const auto text = read_file(file);
      EXPECT_TRUE(text.starts_with("#!/bin/sh\n")) << file;
      // Every program it runs is named by its absolute path, and is there.
      for (auto it = std::sregex_iterator(text.begin(), text.end(), absolute);
           it != std::sregex_iterator(); ++it) {
        const std::string used = it->str();
        if (used == "/usr/bin/") continue;
        EXPECT_EQ(::access(used.c_str(), X_OK), 0) << file << " runs " << used;
      }
    }
  }
}

TEST_F(ToolArchives, TheSameSourcesGiveTheSameArchives) {
  const auto again = work_.path() / "again";
  const Outcome built =
      run_program("/usr/bin/bash", {(kSources / "build.sh").string(), again.string(), "x86_64"});
  ASSERT_EQ(built.exit_code, 0) << built.err;
  EXPECT_EQ(manifest(again), manifest(kArchives));
}

TEST_F(ToolArchives, WrappersPassEveryArgumentUnchanged) {
  // ffprobe reports the file it could not open exactly as it was given.
  const std::string odd = "-a name; with 'quotes' $HOME \"and\" %d";
  const Outcome probed = run_program(program("ffmpeg", "ffprobe"), {"-v", "error", "-i", odd});
  EXPECT_NE(probed.exit_code, 0);
  EXPECT_NE(probed.err.find(odd), std::string::npos) << probed.err;
}

// ---------------------------------------------------------------- magick

TEST_F(ToolArchives, MagickConvertsInBothFormsAndWritesHeifAsHeic) {
  const auto magick = program("magick", "Magick.app/Contents/MacOS/magick");
  const auto png = work_.path() / "red.png";
  ASSERT_EQ(run_program(magick, {"-size", "16x8", "xc:red", png.string()}).exit_code, 0);
  const auto heif = work_.path() / "out put.HEIF";
  const Outcome converted =
      run_program(magick, {"convert", png.string(), "-colorspace", "sRGB", heif.string()});
  ASSERT_EQ(converted.exit_code, 0) << converted.err;
  // An ISO media file of the HEIC brand, not the input's PNG under another name.
  EXPECT_EQ(read_file(heif).substr(4, 8), "ftypheic");
  const Outcome identified = run_program(magick, {"identify", "-format", "%m %wx%h", png.string()});
  EXPECT_EQ(identified.out, "PNG 16x8");
}

// ---------------------------------------------------------------- xpdf

class XpdfShims : public ToolArchives {
 protected:
  void SetUp() override {
    // Two pages, made by Debian's Ghostscript.
    const Outcome made = run_program(
        "/usr/bin/gs", {"-q", "-dSAFER", "-sDEVICE=pdfwrite", "-o", pdf_.string(), "-c",
                        "/Helvetica findfont 24 scalefont setfont 72 700 moveto (One) show "
                        "showpage 72 700 moveto (Two) show showpage"});
    ASSERT_EQ(made.exit_code, 0) << made.err;
  }
  fs::path pdf_ = work_.path() / "doc.pdf";
};

TEST_F(XpdfShims, PdftopngWritesOnePngPerPageUnderTheRoot) {
  const auto folder = work_.path() / "pages";
  fs::create_directory(folder);
  const Outcome run = run_program(program("xpdf", "pdftopng"), {pdf_.string(), "page"}, {}, folder);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(names_in(folder), (std::set<std::string>{"page-1.png", "page-2.png"}));
  EXPECT_EQ(read_file(folder / "page-1.png").substr(1, 3), "PNG");
}

TEST_F(XpdfShims, PdftohtmlMakesTheNamedFolderAndNeverWritesIntoAnExistingOne) {
  const Outcome run =
      run_program(program("xpdf", "pdftohtml"), {"doc.pdf", "-doc html"}, {}, work_.path());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const auto folder = work_.path() / "-doc html";
  ASSERT_TRUE(fs::is_regular_file(folder / "index.html"));
  EXPECT_NE(read_file(folder / "indexs.html").find("One"), std::string::npos);
  const auto before = names_in(folder);

  const Outcome again =
      run_program(program("xpdf", "pdftohtml"), {"doc.pdf", "-doc html"}, {}, work_.path());
  EXPECT_NE(again.exit_code, 0);
  EXPECT_EQ(again.err, "pdftohtml: -doc html already exists\n");
  EXPECT_EQ(names_in(folder), before);
}

// ---------------------------------------------------------------- kill-all.sh

bool gone(pid_t pid) {
  for (int i = 0; i < 200; ++i) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return true;
    const auto state = text.substr(text.rfind(')') + 2, 1);
    if (state == "Z" || state == "X") return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

pid_t read_pid(const fs::path& file) {
  for (int i = 0; i < 500; ++i) {
    std::ifstream in(file);
    pid_t pid = 0;
    if (in >> pid && pid > 0) return pid;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return 0;
}

TEST_F(ToolArchives, KillAllEndsTheWholeTreeOfAChild) {
  // A child with a child and a grandchild, each writing its pid once it runs.
  const auto dir = work_.path();
  const std::string script = "sleep 300 & echo $! > '" + (dir / "child").string() +
                             "'; sh -c 'sleep 301 & echo $! > \"$0\"; wait' '" +
                             (dir / "grandchild").string() + "' & wait";
  const pid_t root = ::fork();
  ASSERT_GE(root, 0);
  if (root == 0) {
    ::execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  const pid_t child = read_pid(dir / "child");
  const pid_t grandchild = read_pid(dir / "grandchild");
  ASSERT_GT(child, 0);
  ASSERT_GT(grandchild, 0);

  const Outcome killed = run_program(program("scripts", "kill-all.sh"), {std::to_string(root)});
  EXPECT_EQ(killed.exit_code, 0) << killed.err;
  int status = 0;
  ASSERT_EQ(::waitpid(root, &status, 0), root);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_TRUE(gone(child));
  EXPECT_TRUE(gone(grandchild));
}

TEST_F(ToolArchives, KillAllRefusesWhatIsNotBelowItsCaller) {
  const auto kill_all = program("scripts", "kill-all.sh");
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string err;
  };
  const std::string caller = std::to_string(::getpid());
  const std::string above = std::to_string(::getppid());
  for (const auto& c : std::vector<Case>{
           {{"0"}, 2, "kill-all.sh: refused to end process 0\n"},
           {{"1"}, 2, "kill-all.sh: refused to end process 1\n"},
           {{"01"}, 2, "kill-all.sh: not a process id: 01\n"},
           {{"-9"}, 2, "kill-all.sh: not a process id: -9\n"},
           {{"12 13"}, 2, "kill-all.sh: not a process id: 12 13\n"},
           {{}, 2, "kill-all.sh: usage: kill-all.sh PID\n"},
           {{"1", "2"}, 2, "kill-all.sh: usage: kill-all.sh PID\n"},
           {{caller}, 2, "kill-all.sh: refused to end process " + caller + "\n"},
           {{above}, 1, "kill-all.sh: process " + above + " is not below the calling program\n"},
       }) {
    const Outcome run = run_program(kill_all, c.args);
    EXPECT_EQ(run.exit_code, c.exit_code) << ::testing::PrintToString(c.args);
    EXPECT_EQ(run.err, c.err);
  }
  EXPECT_FALSE(gone(::getppid()));
}

}  // namespace
}  // namespace vantorel
