// The tool archives of the build: what the manifest lists, what each archive installs, and the
// shims that stand in where Debian's programs differ from what the engine expects.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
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
#include "picture_fixtures.h"
#include "stand_in_runner.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using fw::testing::ScratchFolder;
using testing::Outcome;
using testing::run_program;

// Set by the build: this folder holds digests.json and one NAME.tar.gz for each name listed in it,
// and the next one holds the build.sh that makes them.
const fs::path kArchives = VANTOREL_LIBRARIES_DIR;
const fs::path kSources = VANTOREL_TOOL_ARCHIVE_SOURCES;

using testing::read_file;

// Gives the plain names directly in the folder. A set makes the comparison independent of the
// order in which the directory is listed, and printed failures come out sorted.
std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

// Maps each archive's name, without .tar.gz, to its digest. A missing or broken file makes the
// parser throw, which GoogleTest reports as a failure of the test.
nlohmann::json manifest(const fs::path& folder) {
  return nlohmann::json::parse(read_file(folder / "digests.json"));
}

// Every program of every archive, at the paths the engine starts them by.
const std::map<std::string, std::vector<std::string>> kPrograms = {
    {"webp-x86_64", {"bin/cwebp", "bin/jpegtran"}},
    {"magick", {"Magick.app/Contents/MacOS/magick", "Magick.app/Contents/MacOS/rsvg-convert"}},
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
  // Runs once for each suite, not for each test, so the archives are unpacked once and the tests
  // share the result; a test must not change anything in library(). XpdfShims inherits this
  // function and gets an unpacked library of its own.
  static void SetUpTestSuite() {
    scratch_ = new ScratchFolder();
    fs::create_directories(library());
    // Kept in a variable because items() refers to the object it is called on; calling it on the
    // returned temporary inside the loop header would leave the loop reading a destroyed value.
    const auto listed = manifest(kArchives);
    for (const auto& [name, digest] : listed.items()) {
      auto unpacked =
          unpack::unpack_file(kArchives / (name + ".tar.gz"), library(), library() / name);
      ASSERT_TRUE(unpacked) << name << ": " << unpacked.error();
    }
  }
  static void TearDownTestSuite() { delete scratch_; }

  // Valid only between SetUpTestSuite and TearDownTestSuite, while scratch_ points to a folder.
  static fs::path library() { return scratch_->path() / "lib"; }
  static fs::path program(const std::string& archive, const std::string& path) {
    return library() / archive / path;
  }

  // A fresh folder for each test, for whatever it writes, apart from the library the suite shares.
  ScratchFolder work_;
  // Static because SetUpTestSuite runs before any test object exists, and a pointer so that the
  // folder's life ends with the suite and not with the program.
  static inline ScratchFolder* scratch_ = nullptr;
};

TEST_F(ToolArchives, TheManifestListsEveryArchiveWithItsDigest) {
  const auto listed = manifest(kArchives);
  std::set<std::string> names;
  for (const auto& [name, digest] : listed.items()) {
    names.insert(name);
    // The digest is taken over the compressed file as it lies on disk, not over its contents.
    EXPECT_EQ(digest, sha256_hex(read_file(kArchives / (name + ".tar.gz")))) << name;
  }
  std::set<std::string> expected;
  for (const auto& [name, programs] : kPrograms) expected.insert(name);
  // Compares both ways: an archive in the manifest without an entry in kPrograms fails just like
  // an entry without an archive, so a new archive needs a line in both.
  EXPECT_EQ(names, expected);
}

TEST_F(ToolArchives, EachProgramIsAnExecutableThatNamesItsProgramByAbsolutePath) {
  // The class has no slash, so a match is one name directly under /usr/bin. It does have the dot:
  // a path that ends a sentence in a script's comment is matched with its full stop and then not
  // found.
  const std::regex absolute(R"(/usr/bin/[A-Za-z0-9_.+-]+)");
  for (const auto& [archive, programs] : kPrograms) {
    for (const auto& path : programs) {
      const auto file = program(archive, path);
      // access() asks only for the user running the test; the mode check below also holds the bits
      // for everyone else.
      ASSERT_EQ(::access(file.c_str(), X_OK), 0) << file;
      EXPECT_EQ(testing::mode_of(file), 0755u) << file;
      const auto text = read_file(file);
      EXPECT_TRUE(text.starts_with("#!/bin/sh\n")) << file;
      // Every program it runs is named by its absolute path, and is there.
      for (auto it = std::sregex_iterator(text.begin(), text.end(), absolute);
           it != std::sregex_iterator(); ++it) {
        // The whole text is searched, comments included, so each /usr/bin path mentioned in a
        // script has to exist on the machine that runs the test.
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
  // Equal manifests mean equal digests, so the archives have to come out byte for byte the same.
  // Anything that differs between two runs, such as a file time inside an archive, fails here.
  EXPECT_EQ(manifest(again), manifest(kArchives));
}

TEST_F(ToolArchives, WrappersPassEveryArgumentUnchanged) {
  // ffprobe reports the file it could not open exactly as it was given.
  const std::string odd = "-a name; with 'quotes' $HOME \"and\" %d";
  const Outcome probed = run_program(program("ffmpeg", "ffprobe"), {"-v", "error", "-i", odd});
  // No file of that name is expected, so the run has to fail; the error text is the way to see the
  // argument as the program received it. A wrapper that let the shell split or expand it again
  // would lose the double spaces of meaning, the quotes or $HOME.
  EXPECT_NE(probed.exit_code, 0);
  EXPECT_NE(probed.err.find(odd), std::string::npos) << probed.err;
}

// ---------------------------------------------------------------- magick

TEST_F(ToolArchives, MagickConvertsInBothFormsAndWritesHeifAsHeic) {
  const auto magick = program("magick", "Magick.app/Contents/MacOS/magick");
  const auto png = work_.path() / "red.png";
  // The short form without a subcommand: xc:red is a plain red canvas, drawn at 16x8 and written
  // as PNG.
  ASSERT_EQ(run_program(magick, {"-size", "16x8", "xc:red", png.string()}).exit_code, 0);
  // The name has a space and an upper-case extension, so it fails a wrapper that splits its
  // arguments or that knows only lower-case .heif.
  const auto heif = work_.path() / "out put.HEIF";
  const Outcome converted =
      run_program(magick, {"convert", png.string(), "-colorspace", "sRGB", heif.string()});
  ASSERT_EQ(converted.exit_code, 0) << converted.err;
  // An ISO media file of the HEIC brand, not the input's PNG under another name.
  EXPECT_EQ(read_file(heif).substr(4, 8), "ftypheic");
  // The two sides differ, so swapped width and height would show. A failed run prints nothing and
  // fails the comparison too.
  const Outcome identified = run_program(magick, {"identify", "-format", "%m %wx%h", png.string()});
  EXPECT_EQ(identified.out, "PNG 16x8");
}

// ---------------------------------------------------------------- pictures with their turns

// The colour at one pixel of a picture, as the archive's ImageMagick reads it: the name of the
// strongest of red, green and blue, or "white", "grey" or "black" when they are even.
std::string colour_at(const fs::path& magick, const fs::path& picture, int x, int y) {
  // The fx expressions give each channel as 0 to 1, so they are scaled to 0 to 255, and info:
  // prints them to the standard output as three numbers, such as "254 0 0" for red.
  const Outcome read = run_program(
      magick, {"convert", picture.string(), "-format",
               "%[fx:int(255*p{" + std::to_string(x) + "," + std::to_string(y) +
                   "}.r)] %[fx:int(255*p{" + std::to_string(x) + "," + std::to_string(y) +
                   "}.g)] %[fx:int(255*p{" + std::to_string(x) + "," + std::to_string(y) + "}.b)]",
               "info:"});
  int r = 0, g = 0, b = 0;
  // The error text becomes the colour, so the failed comparison in the test shows why the picture
  // could not be read.
  if (std::sscanf(read.out.c_str(), "%d %d %d", &r, &g, &b) != 3) return "unreadable: " + read.err;
  // The order of these checks matters: the even tones have to be sorted out before the last line,
  // which names a strongest channel even when the three hardly differ. 250, 250, 250 is white
  // here, and 128, 128, 128 is grey on the next line.
  if (r > 200 && g > 200 && b > 200) return "white";
  if (r < 160 && g < 160 && b < 160 && std::abs(r - b) < 30) return r < 60 ? "black" : "grey";
  // Takes the even tones between the two checks above: 180, 180, 180 is too bright for the one and
  // too dark for white.
  if (std::abs(r - b) < 30 && std::abs(r - g) < 30) return "grey";
  // Reached by pictures with a clear tint: 30, 40, 240 is blue. A strongest channel that ties with
  // green counts as green.
  return r > b ? (r > g ? "red" : "green") : (b > g ? "blue" : "green");
}

// Gives width and height as they are stored, such as "48x64", or an empty text when the picture
// cannot be read, which then fails the comparison.
std::string size_of(const fs::path& magick, const fs::path& picture) {
  return run_program(magick, {"identify", "-format", "%wx%h", picture.string()}).out;
}

// A JPEG of 4:2:0 samples made by ImageMagick, red with a blue top-left quarter, and an EXIF
// block that says how it is to be turned.
void write_turned_jpeg(const fs::path& magick, const fs::path& path, int width, int height,
                       int orientation) {
  const auto plain = path.string() + ".plain.jpg";
  // A drawn rectangle includes its end point: for 64x48 the corner is 31,23, which covers columns
  // 0 to 31 and rows 0 to 23, exactly a quarter. 70x50 gives 34,24.
  const std::string corner = std::to_string(width / 2 - 1) + "," + std::to_string(height / 2 - 1);
  // The 2x2 sampling makes the JPEG's blocks 16x16 pixels, which decides whether jpegtran can turn
  // the picture without loss.
  ASSERT_EQ(run_program(magick, {"-size", std::to_string(width) + "x" + std::to_string(height),
                                 "xc:red", "-fill", "blue", "-draw", "rectangle 0,0 " + corner,
                                 "-sampling-factor", "2x2", "-quality", "95", plain})
                .exit_code,
            0);
  std::string bytes = read_file(plain);
  const std::string exif = testing::exif_block(orientation);
  // The segment's length is two bytes, high byte first, and counts itself but not the marker: a
  // block of 100 bytes gives 102, written as 00 66 in hexadecimal.
  const std::string app1 = std::string("\xFF\xE1") + static_cast<char>((exif.size() + 2) >> 8) +
                           static_cast<char>((exif.size() + 2) & 0xFF) + exif;
  // Offset 2 is right behind the two bytes that open each JPEG, so the EXIF segment comes before
  // the other segments.
  bytes.insert(2, app1);
  std::ofstream(path, std::ios::binary) << bytes;
}

// How the engine turns pictures the user sees upright: a HEIC's turns are in its container
// (libheif applies them as it decodes), a JPEG's in EXIF (ImageMagick's -auto-orient applies
// it; before cwebp, which ignores it, jpegtran turns the JPEG without decoding it), and a
// camera raw file's are applied by dcraw_emu, ImageMagick's reader for such files.
TEST_F(ToolArchives, AHeicTurnedNinetyDegreesConvertsUprightToJpegAndWebp) {
  const auto magick = program("magick", "Magick.app/Contents/MacOS/magick");
  const auto heic = work_.path() / "photo.heic";
  const std::string bytes = testing::heif(64, 48, 6);
  ASSERT_FALSE(bytes.empty());
  std::ofstream(heic, std::ios::binary) << bytes;
  // The extension of the output is what selects the format to write.
  for (const char* extension : {"jpg", "webp", "png"}) {
    const auto out = work_.path() / (std::string("upright.") + extension);
    const Outcome converted = run_program(
        magick, {"convert", heic.string(), "-auto-orient", "-colorspace", "sRGB", out.string()});
    ASSERT_EQ(converted.exit_code, 0) << converted.err;
    EXPECT_EQ(size_of(magick, out), "48x64") << extension;
    // The blue corner was top-left as stored; turned clockwise it is top-right.
    EXPECT_EQ(colour_at(magick, out, 40, 8), "blue") << extension;
    // Red on the left and at the bottom right rules out a picture left as stored, turned the other
    // way or blue all over.
    EXPECT_EQ(colour_at(magick, out, 8, 8), "red") << extension;
    EXPECT_EQ(colour_at(magick, out, 40, 56), "red") << extension;
  }
}

TEST_F(ToolArchives, ATurnedJpegIsTurnedLosslesslyBeforeCwebpOrLeftToImageMagick) {
  const auto magick = program("magick", "Magick.app/Contents/MacOS/magick");
  const auto jpegtran = program("webp-x86_64", "bin/jpegtran");
  const auto cwebp = program("webp-x86_64", "bin/cwebp");
  // 64x48 fills whole 16x16 blocks: the lossless turn is exact.
  const auto aligned = work_.path() / "aligned.jpg";
  // EXIF orientation 6 means that the stored picture is to be shown turned a quarter clockwise.
  write_turned_jpeg(magick, aligned, 64, 48, 6);
  const auto turned = work_.path() / "turned.jpg";
  // jpegtran does not act on the EXIF orientation itself, so the turn is spelled out. With
  // -perfect it fails when the turn cannot be exact, where it would otherwise leave the edge
  // blocks unturned.
  const Outcome rotated = run_program(jpegtran, {"-copy", "none", "-perfect", "-rotate", "90",
                                                 "-outfile", turned.string(), aligned.string()});
  ASSERT_EQ(rotated.exit_code, 0) << rotated.err;
  const auto webp = work_.path() / "aligned.webp";
  const Outcome encoded = run_program(cwebp, {turned.string(), "-short", "-o", webp.string()});
  ASSERT_EQ(encoded.exit_code, 0) << encoded.err;
  EXPECT_EQ(size_of(magick, webp), "48x64");
  // A stored pixel (sx, sy) is shown at (47 - sy, sx), so (40, 8) comes from (8, 7) in the blue
  // quarter, and (8, 8) on the next line from (8, 39) below it.
  EXPECT_EQ(colour_at(magick, webp, 40, 8), "blue");
  EXPECT_EQ(colour_at(magick, webp, 8, 8), "red");
  // The turned copy carries no EXIF block: no viewer turns it a second time.
  EXPECT_EQ(read_file(turned).find("Exif"), std::string::npos);

  // 70x50 leaves partial blocks at the edges: -perfect refuses rather than crop or garble
  // them, and ImageMagick turns that file instead.
  const auto ragged = work_.path() / "ragged.jpg";
  // 70 is four blocks and 6 pixels, 50 is three blocks and 2 pixels.
  write_turned_jpeg(magick, ragged, 70, 50, 6);
  const auto refused_out = work_.path() / "refused.jpg";
  const Outcome refused =
      run_program(jpegtran, {"-copy", "none", "-perfect", "-rotate", "90", "-outfile",
                             refused_out.string(), ragged.string()});
  EXPECT_NE(refused.exit_code, 0);
  // The exit code alone could come from any failure, such as an unreadable input; the message
  // shows that the size was the reason.
  EXPECT_NE(refused.err.find("not perfect"), std::string::npos) << refused.err;
  const auto by_magick = work_.path() / "ragged.webp";
  const Outcome converted = run_program(magick, {"convert", ragged.string(), "-auto-orient",
                                                 "-colorspace", "sRGB", by_magick.string()});
  ASSERT_EQ(converted.exit_code, 0) << converted.err;
  EXPECT_EQ(size_of(magick, by_magick), "50x70");
  // Here the blue quarter covers stored columns 0 to 34 and rows 0 to 24, and (45, 8) comes from
  // (8, 4).
  EXPECT_EQ(colour_at(magick, by_magick, 45, 8), "blue");
}

TEST_F(ToolArchives, MagickDevelopsCameraRawFilesUprightThroughLibRaw) {
  const auto magick = program("magick", "Magick.app/Contents/MacOS/magick");
  // A page may write into the home folder: a delegates.xml planted there is never read.
  const auto home = work_.path() / "home";
  fs::create_directories(home / ".config" / "ImageMagick");
  const auto marker = work_.path() / "planted-ran";
  // The planted entry would answer the decoding of a DNG by touching the marker file, so the
  // marker shows whether the list was read, even if the conversion itself still works.
  std::ofstream(home / ".config" / "ImageMagick" / "delegates.xml")
      << "<delegatemap><delegate decode=\"dng:decode\" command=\"&quot;/usr/bin/touch&quot; "
      << marker.string() << "\"/></delegatemap>";
  const std::string raw = testing::dng(64, 48, 6);
  // The same bytes go under three names, one in upper case, so what differs between the runs is
  // the choice of a reader by extension.
  for (const char* name : {"shot.dng", "shot.NEF", "shot.raf"}) {
    const auto file = work_.path() / name;
    std::ofstream(file, std::ios::binary) << raw;
    const auto out = work_.path() / (std::string(name) + ".jpg");
    // The empty XDG_CONFIG_HOME removes the variable. If the machine running the test had it set,
    // ImageMagick would look there and not in the home folder's .config, and the planted file
    // would prove nothing.
    const Outcome converted = run_program(
        magick, {"convert", file.string(), "-auto-orient", "-colorspace", "sRGB", out.string()},
        {{"HOME", home.string()}, {"XDG_CONFIG_HOME", ""}});
    ASSERT_EQ(converted.exit_code, 0) << name << ": " << converted.err;
    EXPECT_EQ(size_of(magick, out), "48x64") << name;
    // Bright on the stored left half, brightest in its top-left quarter: turned clockwise,
    // bright on top and brightest top-right.
    EXPECT_EQ(colour_at(magick, out, 40, 4), "white") << name;
    // This point comes from (56, 23) of the stored picture, in its darker right half.
    EXPECT_EQ(colour_at(magick, out, 24, 56), "grey") << name;
  }
  EXPECT_FALSE(fs::exists(marker));
}

TEST_F(ToolArchives, TheDelegateListIsAFileThatNamesItsProgramByAbsolutePath) {
  const auto list = program("magick", "Magick.app/Contents/Resources/delegates.xml");
  EXPECT_EQ(testing::mode_of(list), 0644u);
  // The file is searched as raw text, not parsed as XML, so the quotes around the path appear in
  // their escaped form. They keep the path one word in the command.
  EXPECT_NE(read_file(list).find("&quot;/usr/bin/dcraw_emu&quot;"), std::string::npos);
  // A list that names a program the machine does not have would pass the text check and still fail
  // on each raw file.
  EXPECT_EQ(::access("/usr/bin/dcraw_emu", X_OK), 0);
}

TEST_F(ToolArchives, RsvgConvertDrawsAnSvgAtTheSizeAsked) {
  const auto rsvg = program("magick", "Magick.app/Contents/MacOS/rsvg-convert");
  const auto svg = work_.path() / "icon.svg";
  std::ofstream(svg) << R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)"
                     << R"(<rect width="5" height="10" fill="#00f"/></svg>)";
  const auto png = work_.path() / "icon.png";
  // The drawing is 10x10, so the asked size has to scale it up. Its left half is blue, and x = 64
  // lies in the middle of that half once it is 128 pixels wide.
  const Outcome drawn =
      run_program(rsvg, {"-w", "256", "-h", "256", "-f", "png", "-o", png.string(), svg.string()});
  ASSERT_EQ(drawn.exit_code, 0) << drawn.err;
  const auto magick = program("magick", "Magick.app/Contents/MacOS/magick");
  EXPECT_EQ(size_of(magick, png), "256x256");
  EXPECT_EQ(colour_at(magick, png, 64, 128), "blue");
}

TEST_F(ToolArchives, MagickRefusesAPictureFarPastTheCeilingBeforeDecodingIt) {
  const auto magick = program("magick", "Magick.app/Contents/MacOS/magick");
  // 30000x30000 in under a megabyte: a PNG of one grey level.
  const auto huge = work_.path() / "huge.png";
  ASSERT_TRUE(testing::write_flat_png(huge.string(), 30000, 30000));
  const auto out = work_.path() / "huge.webp";
  // A steady clock, so that a change of the system time during the run cannot spoil the
  // measurement.
  const auto started = std::chrono::steady_clock::now();
  const Outcome converted = run_program(magick, {"convert", huge.string(), out.string()});
  EXPECT_NE(converted.exit_code, 0);
  // A refusal alone could also come after decoding all 900 million pixels; the time limit is what
  // shows that it came early.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
}

// ---------------------------------------------------------------- xpdf

class XpdfShims : public ToolArchives {
 protected:
  // Runs for each test and writes the document into that test's own folder. Each page holds one
  // word, so a test can tell by the text which page it is looking at.
  void SetUp() override {
    // Two pages, made by Debian's Ghostscript.
    const Outcome made = run_program(
        "/usr/bin/gs", {"-q", "-dSAFER", "-sDEVICE=pdfwrite", "-o", pdf_.string(), "-c",
                        "/Helvetica findfont 24 scalefont setfont 72 700 moveto (One) show "
                        "showpage 72 700 moveto (Two) show showpage"});
    ASSERT_EQ(made.exit_code, 0) << made.err;
  }
  // Built from work_, which exists by then because the base class is constructed first.
  fs::path pdf_ = work_.path() / "doc.pdf";
};

TEST_F(XpdfShims, PdftopngWritesOnePngPerPageUnderTheRoot) {
  const auto folder = work_.path() / "pages";
  fs::create_directory(folder);
  // The root is a relative name, so the pages land in the working directory, which is set to the
  // new folder.
  const Outcome run = run_program(program("xpdf", "pdftopng"), {pdf_.string(), "page"}, {}, folder);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // The whole listing is compared, so a leftover file or a differently padded page number fails as
  // well as a missing page.
  EXPECT_EQ(names_in(folder), (std::set<std::string>{"page-1.png", "page-2.png"}));
  EXPECT_EQ(read_file(folder / "page-1.png").substr(1, 3), "PNG");
}

TEST_F(XpdfShims, PdftohtmlMakesTheNamedFolderAndNeverWritesIntoAnExistingOne) {
  // The folder's name starts with a dash and contains a space, so it must be taken neither as an
  // option nor as two arguments. Both names are relative to the test's own folder.
  const Outcome run =
      run_program(program("xpdf", "pdftohtml"), {"doc.pdf", "-doc html"}, {}, work_.path());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const auto folder = work_.path() / "-doc html";
  ASSERT_TRUE(fs::is_regular_file(folder / "index.html"));
  // The text of the pages is looked for in indexs.html, not in the index.html checked above; "One"
  // is the word on the first page.
  EXPECT_NE(read_file(folder / "indexs.html").find("One"), std::string::npos);
  const auto before = names_in(folder);

  // The same call again: now the folder exists, so the run has to fail with the name in its
  // message and leave the listing as it was.
  const Outcome again =
      run_program(program("xpdf", "pdftohtml"), {"doc.pdf", "-doc html"}, {}, work_.path());
  EXPECT_NE(again.exit_code, 0);
  EXPECT_EQ(again.err, "pdftohtml: -doc html already exists\n");
  EXPECT_EQ(names_in(folder), before);
}

// ---------------------------------------------------------------- kill-all.sh

bool gone(pid_t pid) {
  // Asks up to 200 times, 10 milliseconds apart, because a killed process may take a moment to
  // end. A process that stays alive costs the full two seconds before the answer is false.
  for (int i = 0; i < 200; ++i) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return true;
    // The line looks like "123 (sleep) S 1 ...". The program's name may itself contain spaces or
    // brackets, so the state is found from the last closing bracket, two characters on.
    const auto state = text.substr(text.rfind(')') + 2, 1);
    // A zombie has ended and only waits for its parent to collect it. An orphan's new parent may
    // do that late, so it counts as gone.
    if (state == "Z" || state == "X") return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Waits up to five seconds for a pid. The shell creates the file before echo fills it, so an empty
// file means trying again just like a missing one; 0 means that no pid came.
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
  // In each shell $! is the pid of the job just put in the background. The path behind the inner
  // script arrives there as $0, which spares a third level of quotes. The waits keep both shells
  // alive, so the tree stays whole until it is killed.
  const std::string script = "sleep 300 & echo $! > '" + (dir / "child").string() +
                             "'; sh -c 'sleep 301 & echo $! > \"$0\"; wait' '" +
                             (dir / "grandchild").string() + "' & wait";
  const pid_t root = ::fork();
  ASSERT_GE(root, 0);
  // The forked copy becomes the shell at once. If that fails, _exit ends it without running the
  // test program's exit handlers or writing its buffered output a second time.
  if (root == 0) {
    ::execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Waiting for both pids makes sure that the whole tree is running before it is killed; otherwise
  // a process started late could be missed.
  const pid_t child = read_pid(dir / "child");
  const pid_t grandchild = read_pid(dir / "grandchild");
  ASSERT_GT(child, 0);
  ASSERT_GT(grandchild, 0);

  const Outcome killed = run_program(program("scripts", "kill-all.sh"), {std::to_string(root)});
  EXPECT_EQ(killed.exit_code, 0) << killed.err;
  int status = 0;
  // The root is this program's own child, so it has to be collected here, and its status tells how
  // it ended: by SIGKILL, not by returning from its wait.
  ASSERT_EQ(::waitpid(root, &status, 0), root);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  // These two are not children of the test, so waitpid cannot ask for them and their state is read
  // from /proc.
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
  // run_program starts the script directly from this process, so this pid is the script's caller
  // and the next one is a process above it, which must both be left alone.
  const std::string caller = std::to_string(::getpid());
  const std::string above = std::to_string(::getppid());
  // Exit code 2 stands for an argument refused for what it is, 1 for a proper pid in the wrong
  // place. "01" is refused by its form and not read as 1, so its message differs from that for
  // "1".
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
  // gone() asks for two seconds before it answers false, so a parent that was hit and ends a
  // little later would still be noticed.
  EXPECT_FALSE(gone(::getppid()));
}

}  // namespace
}  // namespace vantorel
