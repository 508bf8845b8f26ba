// Reading a picture's size, orientation and format from its header: every format on small
// files made here, the ceiling, what a broken or hostile file gets, HEIF and camera raw files
// through the helper program, and the command with its check of the calling window's folders.
#include "pictures/picture_info.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>

#include "commands/registry.h"
#include "fw/acl.h"
#include "fw/installation_settings.h"
#include "fw/testing/calls.h"
#include "fw/testing/scratch_folder.h"
#include "fw/testing/services.h"
#include "picture_fixtures.h"
#include "pictures/picture_answer.h"
#include "stand_in_runner.h"
#include "vantorel_acl.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using fw::testing::ScratchFolder;
using nlohmann::json;
using pictures::Failure;
using pictures::Format;
namespace fixture = testing;

// The temporary stream is closed at the end of the statement, so the bytes are on disk before a
// reader opens the path. An existing file is replaced, which lets loops reuse one name.
void write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// What a reader should report, with the sides as seen after turning: a JPEG stored as 4000x3000
// with orientation 6 is expected as 3000x4000.
struct Expected {
  std::uint32_t width;
  std::uint32_t height;
  int orientation;
  Format format;
};

// The ASSERT keeps the lines below from reading a value that is not there. It leaves only this
// function, so the calling test carries on with its next case.
void expect_info(const pictures::InfoResult& read, const Expected& expected, const char* what) {
  ASSERT_TRUE(read) << what << ": " << read.error().message;
  EXPECT_EQ(read->width, expected.width) << what;
  EXPECT_EQ(read->height, expected.height) << what;
  EXPECT_EQ(read->orientation, expected.orientation) << what;
  EXPECT_EQ(read->format, expected.format) << what;
}

class PictureInfo : public ::testing::Test {
 protected:
  // Writes the bytes into this test's scratch folder under the given name and returns the full
  // path.
  fs::path file(const std::string& name, const std::string& bytes) {
    const auto path = scratch_ / name;
    write(path, bytes);
    return path;
  }
  // The answer of the helper program that reads HEIF's container and camera raw files.
  json helper_answer(const fs::path& path) {
    const auto ran = testing::run_program(testing::stand_in("picture-info"), {path.string()});
    EXPECT_EQ(ran.exit_code, 0) << ran.err;
    // Parsing without exceptions turns malformed output into a discarded value, which equals no
    // expected answer, so the comparison fails instead of throwing. Exit code 0 is expected for
    // refused files too, because the refusal is in the JSON.
    return json::parse(ran.out, nullptr, false);
  }
  ScratchFolder scratch_{"pictures"};
};

// Orientations 5 to 8 swap the sides and 1 to 4 keep them. A picture with no orientation, or with
// one out of range such as 9, is reported as 1.
TEST_F(PictureInfo, SizesAreAsSeenWithTheOrientationOfEachFormat) {
  struct Case {
    const char* what;
    std::string name;
    std::string bytes;
    Expected expected;
  };
  const Case cases[] = {
      {"JPEG without EXIF", "a.jpg", fixture::jpeg(640, 480), {640, 480, 1, Format::Jpeg}},
      {"JPEG turned 90 degrees",
       "b.JPG",
       fixture::jpeg(4000, 3000, 6),
       {3000, 4000, 6, Format::Jpeg}},
      {"JPEG turned 180 degrees", "c.jpeg", fixture::jpeg(40, 30, 3), {40, 30, 3, Format::Jpeg}},
      {"JPEG transposed", "d.jpg", fixture::jpeg(40, 30, 5), {30, 40, 5, Format::Jpeg}},
      {"JPEG turned 90 anticlockwise",
       "e.jpg",
       fixture::jpeg(40, 30, 8),
       {30, 40, 8, Format::Jpeg}},
      {"an invalid orientation counts as upright",
       "f.jpg",
       fixture::jpeg(40, 30, 9),
       {40, 30, 1, Format::Jpeg}},
      {"PNG", "a.png", fixture::png(1, 2), {1, 2, 1, Format::Png}},
      {"PNG with eXIf", "b.png", fixture::png(300, 200, 6), {200, 300, 6, Format::Png}},
      {"GIF", "a.gif", fixture::gif(320, 200), {320, 200, 1, Format::Gif}},
      {"WebP lossy", "a.webp", fixture::webp_lossy(1024, 768), {1024, 768, 1, Format::Webp}},
      {"WebP lossless", "b.webp", fixture::webp_lossless(16383, 2), {16383, 2, 1, Format::Webp}},
      {"WebP extended with EXIF",
       "c.webp",
       fixture::webp_extended(600, 400, 8),
       {400, 600, 8, Format::Webp}},
      {"WebP extended without EXIF",
       "d.webp",
       fixture::webp_extended(600, 400),
       {600, 400, 1, Format::Webp}},
      {"BMP", "a.bmp", fixture::bmp(33, 17), {33, 17, 1, Format::Bmp}},
      {"BMP stored top-down", "b.bmp", fixture::bmp(33, -17), {33, 17, 1, Format::Bmp}},
      {"OS/2 BMP", "c.bmp", fixture::bmp(33, 17, 12), {33, 17, 1, Format::Bmp}},
      {"TIFF", "a.tif", fixture::tiff(5000, 300), {5000, 300, 1, Format::Tiff}},
      {"big-endian TIFF turned",
       "b.tiff",
       fixture::tiff(5000, 300, 7, true),
       {300, 5000, 7, Format::Tiff}},
      {"icon: its largest picture",
       "a.ico",
       fixture::ico({{16, 16}, {256, 256}, {48, 48}}),
       {256, 256, 1, Format::Ico}},
      {"icon holding a PNG larger than 256",
       "b.ico",
       fixture::ico({{32, 32}, {512, 512, true}}),
       {512, 512, 1, Format::Ico}},
      {"PPM with a comment",
       "a.ppm",
       "P6\n# made by hand\n640 480\n255\n\1\2\3",
       {640, 480, 1, Format::Pnm}},
      {"PBM", "a.pbm", "P1 3 2 0 1 0 1 0 1", {3, 2, 1, Format::Pnm}},
      {"PAM",
       "a.pam",
       "P7\nWIDTH 12\nHEIGHT 9\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n",
       {12, 9, 1, Format::Pnm}},
      {"the name's extension does not decide",
       "photo.png",
       fixture::jpeg(20, 10),
       {20, 10, 1, Format::Jpeg}},
  };
  for (const auto& c : cases) {
    // The result has two layers. The outer one is empty when this process leaves the file to the
    // helper, as for camera raw files; the inner one holds either the picture's info or an error.
    const auto read = pictures::read_picture_info_here(file(c.name, c.bytes));
    ASSERT_TRUE(read.has_value()) << c.what;
    expect_info(*read, c.expected, c.what);
  }
}

// Unsupported means that the content matches no known format, Damaged that the format was
// recognised but gives no usable size, and Unreadable that the bytes could not be had at all.
TEST_F(PictureInfo, BrokenUnknownAndUnreadableFilesGetTheirKind) {
  // Its frame header starts at byte 357, after the JFIF, XMP, EXIF and table segments. Cutting at
  // 300 therefore leaves the orientation complete but no size, and that must count as damaged.
  const std::string jpeg = fixture::jpeg(640, 480, 6);
  struct Case {
    const char* what;
    std::string bytes;
    Failure kind;
  };
  // The MP4 begins with the same ftyp box as a HEIF file, so only the brand inside it tells them
  // apart. Literals with NUL bytes in the middle need their explicit length to survive whole.
  const Case cases[] = {
      {"an empty file", "", Failure::Unsupported},
      {"text", "just some words\n", Failure::Unsupported},
      {"an MP4 video",
       std::string("\0\0\0\x18"
                   "ftypisom\0\0\0\0isommp41",
                   24),
       Failure::Unsupported},
      {"a JPEG cut before its frame", jpeg.substr(0, 300), Failure::Damaged},
      {"a JPEG whose image data comes before its frame", "\xFF\xD8\xFF\xDA\0\x04\0\0",
       Failure::Damaged},
      {"a JPEG of width 0", fixture::jpeg(0, 10), Failure::Damaged},
      {"a PNG without IHDR", std::string("\x89PNG\r\n\x1a\n", 8) + "junk junk junk junk",
       Failure::Damaged},
      {"a PNG of height 0", fixture::png(10, 0), Failure::Damaged},
      {"a GIF of width 0", fixture::gif(0, 5), Failure::Damaged},
      {"a WebP of an unknown first chunk",
       std::string("RIFF\x20\0\0\0WEBPABCD\x04\0\0\0abcd", 24) + std::string(20, '\0'),
       Failure::Damaged},
      {"a BMP with a foreign header size", fixture::bmp(5, 5, 7), Failure::Damaged},
      {"a TIFF without a width", fixture::tiff(0, 10), Failure::Damaged},
      {"a netpbm file without sizes", "P6\n# only a comment\n", Failure::Damaged},
      {"an icon with no pictures", std::string("\0\0\1\0\0\0", 6), Failure::Damaged},
  };
  for (const auto& c : cases) {
    const auto read = pictures::read_picture_info_here(file("x", c.bytes));
    ASSERT_TRUE(read.has_value()) << c.what;
    ASSERT_FALSE(*read) << c.what;
    EXPECT_EQ(read->error().kind, c.kind) << c.what << ": " << read->error().message;
    EXPECT_FALSE(read->error().message.empty()) << c.what;
  }
  const auto missing = pictures::read_picture_info_here(scratch_ / "gone.jpg");
  // The outer layer is tested first, as the inner one may be looked at only when it exists.
  ASSERT_TRUE(missing.has_value() && !*missing);
  EXPECT_EQ(missing->error().kind, Failure::Unreadable);
  EXPECT_EQ(missing->error().message, "The file cannot be read: No such file or directory.");
  // A folder exists but has no bytes to read, so it counts as unreadable and not as unsupported.
  const auto folder = pictures::read_picture_info_here(scratch_.path());
  ASSERT_TRUE(folder.has_value() && !*folder);
  EXPECT_EQ(folder->error().kind, Failure::Unreadable);
}

TEST_F(PictureInfo, PicturesPastTwoHundredMegapixelsAreRefusedWithTheirSize) {
  struct Case {
    const char* what;
    std::string bytes;
    bool fits;
  };
  // The limit is on the product of the sides: 14142 x 14142 is 199,996,164 and fits, while 14143 x
  // 14142 is 200,010,306 and does not. The single long row shows that a small height does not
  // help. The TIFF's height is stored in 16 bits as 65535, still far past the limit.
  const Case cases[] = {
      {"the largest phone sensor's picture", fixture::jpeg(16320, 12240), true},
      {"just under the ceiling", fixture::png(14142, 14142), true},
      {"just over it", fixture::png(14143, 14142), false},
      {"a 30000x30000 PNG of a few bytes", fixture::png(30000, 30000), false},
      {"a lossless WebP at its largest", fixture::webp_lossless(16384, 16384), false},
      {"one row far too long", fixture::png(0x7FFFFFFF, 1), false},
      {"a TIFF of huge sides", fixture::tiff(0xFFFFFFFF, 0xFFFFFFFF), false},
  };
  for (const auto& c : cases) {
    const auto read = pictures::read_picture_info_here(file("big", c.bytes));
    ASSERT_TRUE(read.has_value()) << c.what;
    EXPECT_EQ(read->has_value(), c.fits) << c.what;
    // The error is read only if there is one. A picture wrongly accepted has already been reported
    // by the check above.
    if (!c.fits && !*read) {
      EXPECT_EQ(read->error().kind, Failure::TooLarge) << c.what;
    }
  }
  const auto huge = *pictures::read_picture_info_here(file("huge.png", fixture::png(30000, 30000)));
  EXPECT_EQ(huge.error().message,
            "The picture is 30000 \u00d7 30000 pixels (900 megapixels): pictures can have at most "
            "200 megapixels.");
}

TEST_F(PictureInfo, HostileLayoutsEndWithinTheReadingBudget) {
  // Thousands of segments before the frame, and a chunk length that points past the file.
  std::string many = "\xFF\xD8";
  // Each is an empty comment segment whose length of 2 covers just the length field. All of them
  // together make 400,002 bytes, and no frame header ever follows.
  for (int n = 0; n < 100000; ++n) many += std::string("\xFF\xFE\0\x02", 4);
  const auto segments = *pictures::read_picture_info_here(file("many.jpg", many));
  ASSERT_FALSE(segments);
  EXPECT_EQ(segments.error().kind, Failure::Damaged);

  std::string png = fixture::png(10, 10);
  // Byte 33 is right after IHDR: 8 bytes of signature plus 4 + 4 + 13 + 4 for the chunk. The
  // inserted header claims nearly 2 GB of EXIF data, yet the size is already known by then, so the
  // answer stays 10x10 and upright.
  png.insert(33, std::string("\x7F\xFF\xFF\xF0"
                             "eXIf",
                             8));
  const auto long_chunk = *pictures::read_picture_info_here(file("long.png", png));
  expect_info(long_chunk, {10, 10, 1, Format::Png}, "a chunk longer than the file");

  // An icon directory that claims 65535 entries over a few bytes.
  const auto icons = *pictures::read_picture_info_here(
      file("many.ico", std::string("\0\0\1\0\xFF\xFF", 6) + std::string(64, '\x10')));
  // The 64 bytes hold only four complete entries of 16 bytes, each naming a 16x16 picture. The
  // claimed count would need 1,048,560 bytes, and the file is refused although those four could be
  // read.
  ASSERT_FALSE(icons);
  EXPECT_EQ(icons.error().kind, Failure::Damaged);
}

TEST_F(PictureInfo, HeifTurnsAreReadFromTheContainerAndCameraRawFilesByTheHelper) {
  struct Case {
    std::string name;
    std::string bytes;
    Expected expected;
  };
  std::vector<Case> cases;
  for (int orientation = 1; orientation <= 8; ++orientation) {
    const bool sideways = orientation >= 5;
    cases.push_back({"o" + std::to_string(orientation) + ".heic",
                     fixture::heif(64, 32, orientation),
                     {sideways ? 32u : 64u, sideways ? 64u : 32u, orientation, Format::Heic}});
  }
  // Odd sides must come back exactly, turned to 31x63, and not rounded up to even numbers.
  cases.push_back({"odd.heic", fixture::heif(63, 31, 6), {31, 63, 6, Format::Heic}});
  cases.push_back({"a.avif", fixture::heif(64, 32, 6, true), {32, 64, 6, Format::Avif}});
  for (const auto& c : cases) {
    // An empty string means that libheif could not encode, for instance for want of an encoder.
    // Checking it here keeps that apart from a failure of the reader.
    ASSERT_FALSE(c.bytes.empty()) << c.name << ": libheif made no file";
    const auto path = file(c.name, c.bytes);
    const auto read = pictures::read_picture_info_here(path);
    ASSERT_TRUE(read.has_value()) << c.name;
    expect_info(*read, c.expected, c.name.c_str());
    // The helper reads every format the program reads, the same way.
    EXPECT_EQ(helper_answer(path), pictures::to_answer(*read)) << c.name;
  }

  // Camera raw files: LibRaw, in the helper only.
  const auto seen = [](int width, int height, int orientation) {
    return json{{"ok", true},
                {"width", width},
                {"height", height},
                {"orientation", orientation},
                {"format", "raw"}};
  };
  const struct {
    const char* name;
    std::string bytes;
    json answer;
  } raws[] = {
      {"a.dng", fixture::dng(64, 48, 6), seen(48, 64, 6)},
      {"b.NEF", fixture::dng(64, 48, 1), seen(64, 48, 1)},
      {"c.dng", fixture::dng(64, 48, 8), seen(48, 64, 8)},
  };
  // The same DNG content is tried under two extensions. An empty outer result is the expected
  // outcome here, since it tells the caller to turn to the helper, whose answer has the turned
  // sides: 64x48 with orientation 6 becomes 48x64.
  for (const auto& r : raws) {
    const auto path = file(r.name, r.bytes);
    EXPECT_FALSE(pictures::read_picture_info_here(path).has_value()) << r.name;
    EXPECT_EQ(helper_answer(path), r.answer) << r.name;
  }

  const auto cut =
      *pictures::read_picture_info_here(file("cut.heic", fixture::heif(64, 32, 6).substr(0, 200)));
  // The first 200 bytes are enough to recognise the format, so the kind is Damaged, not
  // Unsupported, and this process gives that answer without the helper.
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.error().kind, Failure::Damaged);
  // A little-endian TIFF header points to a directory at offset 8, where only six bytes of text
  // follow. The helper must still answer with proper JSON.
  const auto not_raw = file("junk.cr2", std::string("II*\0\x08\0\0\0", 8) + "CR" + "junk");
  EXPECT_EQ(helper_answer(not_raw)["ok"], false);
  // A plain TIFF under a camera's name: LibRaw does not know it, the TIFF reading does.
  const auto tiff = file("plain.nef", fixture::tiff(50, 30));
  // The name matters here: a TIFF with the same entries is read directly as a.tif in the first
  // test, but under a camera's extension it is left to the helper.
  EXPECT_FALSE(pictures::read_picture_info_here(tiff).has_value());
  EXPECT_EQ(
      helper_answer(tiff),
      (json{{"ok", true}, {"width", 50}, {"height", 30}, {"orientation", 1}, {"format", "tiff"}}));
}

// ---------------------------------------------------------------- the command

class ReadPictureInfoCommand : public PictureInfo {
 protected:
  // Members are ready when this body runs, so the access tables can be put into the services'
  // context before a test makes its first call.
  ReadPictureInfoCommand() {
    auto tables =
        fw::parse_acl_tables(vantorel_acl_table(), fw::InstallationSettings(json::object()));
    // ASSERT macros cannot be used in a constructor because they return, so a table that fails to
    // parse is reported by throwing.
    if (!tables) throw std::runtime_error(tables.error());
    services_.context().acl = std::make_shared<const fw::AclTables>(std::move(*tables));
  }

  // Goes through the program's command table under the name of a calling window, so the path check
  // is part of what is tested.
  fw::Result<json> call(const std::string& path, const std::string& window = "app") {
    return recorder_.call(program_commands(), *services_, "read_picture_info", {{"path", path}},
                          {.window = window});
  }

  // Static, because it runs while the members are still being set up. The scratch folder itself
  // serves as temp, which places the test's files inside a known folder, while home is a path
  // below it.
  static fw::Folders folders(const fs::path& scratch) {
    fw::Folders folders;
    folders.home = scratch / "home";
    folders.temp = scratch;
    folders.resource = fs::path(VANTOREL_STAND_IN_DIR).parent_path();
    return folders;
  }

  // The order matters: services_ is built from the recorder's workers, so recorder_ has to be
  // declared first. The scratch folder belongs to the base class and exists before both.
  fw::testing::CallRecorder recorder_;
  fw::testing::TestServices services_{recorder_.workers(), {}, folders(scratch_.path())};
};

TEST_F(ReadPictureInfoCommand, AnswersForFilesTheWindowMayReadAndRefusesOthers) {
  const auto jpeg = file("photo.jpg", fixture::jpeg(4000, 3000, 6));
  EXPECT_EQ(call(jpeg.string()), (json{{"ok", true},
                                       {"width", 3000},
                                       {"height", 4000},
                                       {"orientation", 6},
                                       {"format", "jpeg"}}));
  const auto heic = file("photo.heic", fixture::heif(64, 32, 6));
  // If the call fails, value_or supplies a null JSON whose width is null too, so the comparison
  // fails without a crash.
  EXPECT_EQ(call(heic.string()).value_or(json())["width"], 32);
  // A picture that is too large is still a successful call whose answer carries a kind. Only a
  // forbidden path makes the call itself fail.
  const auto big = file("big.png", fixture::png(30000, 30000));
  EXPECT_EQ(call(big.string()).value_or(json())["kind"], "too-large");

  struct Refused {
    const char* what;
    std::string path;
    std::string window;
  };
  // The last case uses the photo that the app window has just read, so the refusal there comes
  // from the window and not from the path.
  const Refused refused[] = {
      {"outside every folder of the window", "/etc/hostname", "app"},
      {"a relative path", "photo.jpg", "app"},
      {"a way up out of the folder", (scratch_ / ".." / "photo.jpg").string(), "app"},
      {"a window that may read no file", jpeg.string(), "update"},
  };
  for (const auto& r : refused) {
    const auto answer = call(r.path, r.window);
    ASSERT_FALSE(answer) << r.what;
    // The message repeats the path as the caller gave it, without resolving it, so the relative
    // and the upward path appear unchanged.
    EXPECT_EQ(answer.error(), "forbidden path: " + r.path) << r.what;
  }
  // A link inside the folders that leads out of them is followed before the check.
  fs::create_symlink("/etc/hostname", scratch_ / "link.jpg");
  EXPECT_FALSE(call((scratch_ / "link.jpg").string()));
}

// A well-formed answer must pass through unchanged. Refused are a negative width with the other
// fields absent, an array in place of an object, and a failure whose kind is a number instead of
// text.
TEST(PictureAnswer, OnlyAnswersOfTheKnownShapeComeBackFromTheHelper) {
  const json good = {
      {"ok", true}, {"width", 3}, {"height", 4}, {"orientation", 1}, {"format", "heic"}};
  EXPECT_EQ(pictures::checked_answer(good), good);
  EXPECT_FALSE(pictures::checked_answer(json{{"ok", true}, {"width", -3}}));
  EXPECT_FALSE(pictures::checked_answer(json::array()));
  EXPECT_FALSE(pictures::checked_answer(json{{"ok", false}, {"kind", 3}}));
}

}  // namespace
}  // namespace vantorel
