// The sips stand-in on small generated images: format conversion, quarter turns and mirrors,
// checked pixel by pixel, and the input never written.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <functional>
#include <iterator>

#include "file_probes.h"
#include "fw/gobject.h"
#include "fw/testing/scratch_folder.h"
#include "picture_fixtures.h"
#include "stand_in_runner.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using fw::testing::ScratchFolder;
using testing::Outcome;
using testing::read_file;

using Rgb = std::array<guchar, 3>;
// The sides differ so that a quarter turn shows in the size alone: 3x2 becomes 2x3. The PPM header
// and the pixel counts of 6 further down repeat these sizes as plain numbers, so they must change
// together.
constexpr int kWidth = 3;
constexpr int kHeight = 2;

// Every pixel of the 3x2 picture has a colour of its own, so any misplaced pixel shows.
Rgb colour_at(int x, int y) {
  // Red grows by column, green by row, and blue falls with both: (0, 0) gives 40, 60, 200 and (2,
  // 1) gives 200, 180, 110. All values fit a byte at this size, but a fourth column would need a
  // red of 280, which the cast would wrap to 24.
  return {static_cast<guchar>(40 + 80 * x), static_cast<guchar>(60 + 120 * y),
          static_cast<guchar>(200 - 30 * (x + y))};
}

fw::GObjectPtr<GdkPixbuf> picture(bool alpha) {
  auto image = fw::adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, kWidth, kHeight));
  // GdkPixbuf may pad rows: three pixels of three bytes take 9 bytes, while the next row can start
  // at byte 12. Rows are therefore reached through the stride and not through width times
  // channels.
  const int stride = gdk_pixbuf_get_rowstride(image.get());
  const int channels = gdk_pixbuf_get_n_channels(image.get());
  guchar* pixels = gdk_pixbuf_get_pixels(image.get());
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      guchar* at = pixels + y * stride + x * channels;
      const Rgb rgb = colour_at(x, y);
      // A new pixbuf's memory is not initialised, so each channel has to be written. The
      // transparent pixel keeps its colour of 40, 60, 200 under the zero alpha, which lets the
      // JPEG test tell blending from merely dropping the alpha.
      std::copy(rgb.begin(), rgb.end(), at);
      // With alpha, the top-left pixel is fully transparent.
      if (alpha) at[3] = (x == 0 && y == 0) ? 0 : 255;
    }
  }
  return image;
}

// ASSERT_TRUE needs a void function and leaves only this helper, not its caller. Called from
// SetUp, a failure here still keeps GoogleTest from running the test body.
void save(GdkPixbuf* image, const fs::path& path, const char* type) {
  ASSERT_TRUE(gdk_pixbuf_save(image, path.c_str(), type, nullptr, nullptr)) << path;
}

// A picture that could not be read is one of size 0x0 with no pixels, so tests check the size
// before they ask for a pixel.
struct Loaded {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;  // row by row
  // Rows follow one another: in a 3x2 picture (2, 1) is entry 1 * 3 + 2 = 5, the last of six.
  // Nothing checks the range here.
  Rgb at(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

// Gives back the empty picture when GdkPixbuf cannot read the file; the size checks in the tests
// then report it.
Loaded load(const fs::path& path) {
  Loaded loaded;
  const auto image = fw::adopt(gdk_pixbuf_new_from_file(path.c_str(), nullptr));
  if (!image) return loaded;
  loaded.width = gdk_pixbuf_get_width(image.get());
  loaded.height = gdk_pixbuf_get_height(image.get());
  const int stride = gdk_pixbuf_get_rowstride(image.get());
  const int channels = gdk_pixbuf_get_n_channels(image.get());
  const guchar* pixels = gdk_pixbuf_get_pixels(image.get());
  for (int y = 0; y < loaded.height; ++y) {
    for (int x = 0; x < loaded.width; ++x) {
      const guchar* p = pixels + y * stride + x * channels;
      // Only the three colour channels are kept; stepping by the channel count skips an alpha byte
      // where there is one.
      loaded.pixels.push_back({p[0], p[1], p[2]});
    }
  }
  return loaded;
}

class Sips : public ::testing::Test {
 protected:
  // The bytes are read back from disk after saving, so TearDown compares the file with itself and
  // not with what the encoder was asked to write.
  void SetUp() override {
    save(picture(false).get(), input_, "png");
    input_bytes_ = read_file(input_);
  }
  // Runs after each test, also one stopped by an ASSERT, so each run of the program is covered by
  // both checks. The dot names are looked for directly in the scratch folder, not in folders below
  // it.
  void TearDown() override {
    EXPECT_EQ(read_file(input_), input_bytes_) << "the input was written";
    for (const auto& entry : fs::directory_iterator(scratch_.path())) {
      EXPECT_FALSE(entry.path().filename().string().starts_with("."))
          << "left behind: " << entry.path();
    }
  }
  Outcome sips(const std::vector<std::string>& args) {
    return testing::run_program(testing::stand_in("sips"), args);
  }

  // Has to stay the first member: the two paths below are built from it, and members are
  // initialised in the order they are declared.
  ScratchFolder scratch_;
  fs::path input_ = scratch_ / "in.png";
  fs::path output_ = scratch_ / "out.png";
  std::string input_bytes_;
};

TEST_F(Sips, TurnsByQuarterTurnsClockwise) {
  // Where the pixel shown at (x, y) of the result comes from, for 0 to 3 clockwise turns.
  const std::array<std::function<std::pair<int, int>(int, int)>, 4> source = {
      [](int x, int y) {
        // No turn: the 360 degree case must give the input's pixels back in place.
        return std::pair{x, y};
      },
      [](int x, int y) {
        // One turn gives a 2x3 result. Its (0, 0) comes from (0, 1), the bottom-left of the input,
        // and its (1, 2) from (2, 0), the top-right.
        return std::pair{y, kHeight - 1 - x};
      },
      [](int x, int y) {
        // A half turn keeps the size and reverses both axes: (0, 0) comes from (2, 1).
        return std::pair{kWidth - 1 - x, kHeight - 1 - y};
      },
      [](int x, int y) {
        // Three turns are one turn anticlockwise: (0, 0) comes from (2, 0), the top-right of the
        // input.
        return std::pair{kWidth - 1 - y, x};
      },
  };
  // The turns are the degrees modulo 360, counted clockwise: -90 is 270, so 3 turns, while 450 and
  // -270 both come down to 90, so 1.
  const struct {
    const char* degrees;
    int turns;
  } cases[] = {{"90", 1}, {"180", 2}, {"270", 3}, {"-90", 3}, {"360", 0}, {"450", 1}, {"-270", 1}};
  for (const auto& c : cases) {
    const Outcome outcome = sips({"-r", c.degrees, input_.string(), "--out", output_.string()});
    // Each case writes over the out.png of the one before. Stopping on a failed run keeps the
    // picture of an earlier case from being judged as this one's.
    ASSERT_EQ(outcome.exit_code, 0) << c.degrees << ": " << outcome.err;
    const Loaded result = load(output_);
    // An odd number of turns swaps the sides. The two size checks below also keep the pixel loop
    // inside both pictures.
    const bool sideways = c.turns % 2 == 1;
    ASSERT_EQ(result.width, sideways ? kHeight : kWidth) << c.degrees;
    ASSERT_EQ(result.height, sideways ? kWidth : kHeight) << c.degrees;
    for (int y = 0; y < result.height; ++y) {
      for (int x = 0; x < result.width; ++x) {
        const auto [sx, sy] = source[static_cast<size_t>(c.turns)](x, y);
        EXPECT_EQ(result.at(x, y), colour_at(sx, sy)) << c.degrees << " at " << x << "," << y;
      }
    }
  }
}

TEST_F(Sips, MirrorsInTheOrderGiven) {
  // The flags give the net effect of all flips together: both directions make a half turn, and the
  // same direction twice cancels out.
  const struct {
    std::vector<std::string> flips;
    bool horizontal;
    bool vertical;
  } cases[] = {
      {{"-f", "horizontal"}, true, false},
      {{"--flip", "vertical"}, false, true},
      {{"--flip", "horizontal", "--flip", "vertical"}, true, true},
      {{"-f", "vertical", "-f", "vertical"}, false, false},
  };
  for (const auto& c : cases) {
    // Copied because the cases are const and the failure message prints the flips without the
    // paths.
    auto args = c.flips;
    args.insert(args.end(), {input_.string(), "--out", output_.string()});
    const Outcome outcome = sips(args);
    ASSERT_EQ(outcome.exit_code, 0) << ::testing::PrintToString(c.flips) << outcome.err;
    const Loaded result = load(output_);
    ASSERT_EQ(result.width, kWidth);
    ASSERT_EQ(result.height, kHeight);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        // A horizontal flip reverses the columns, so column 0 shows column 2 and the middle one
        // stays; a vertical flip swaps the two rows.
        const int sx = c.horizontal ? kWidth - 1 - x : x;
        const int sy = c.vertical ? kHeight - 1 - y : y;
        EXPECT_EQ(result.at(x, y), colour_at(sx, sy)) << ::testing::PrintToString(c.flips);
      }
    }
  }
}

TEST_F(Sips, ConvertsBetweenFormats) {
  const fs::path ppm = scratch_ / "page-1.ppm";
  {
    // A binary PPM with a maximum of 255 is one byte per sample, row by row, which makes 3 * 2 * 3
    // = 18 bytes here.
    std::string body;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        for (const guchar c : colour_at(x, y)) body += static_cast<char>(c);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the program reads it.
    std::ofstream(ppm, std::ios::binary) << "P6\n3 2\n255\n" << body;
  }
  // The first bytes show the format really written, whatever the extension says. None of these
  // signatures contains a zero byte, which would cut the string short.
  const struct {
    fs::path input;
    const char* format;
    const char* output;
    std::string magic;
  } cases[] = {
      {input_, "jpeg", "a.jpg", "\xff\xd8\xff"},
      {input_, "jpg", "b.jpeg", "\xff\xd8\xff"},
      {ppm, "jpeg", "page-1.jpg", "\xff\xd8\xff"},
      {input_, "png", "c.png", "\x89PNG"},
  };
  for (const auto& c : cases) {
    // Each case has an output of its own because page-1.jpg and c.png are opened again after the
    // loop.
    const fs::path out = scratch_ / c.output;
    const Outcome outcome =
        sips({"-s", "format", c.format, c.input.string(), "--out", out.string()});
    ASSERT_EQ(outcome.exit_code, 0) << c.output << ": " << outcome.err;
    EXPECT_TRUE(read_file(out).starts_with(c.magic)) << c.output;
    const Loaded result = load(out);
    EXPECT_EQ(result.width, kWidth) << c.output;
    EXPECT_EQ(result.height, kHeight) << c.output;
  }
  // The page's JPEG keeps its colours (within what JPEG loses).
  const Loaded page = load(scratch_ / "page-1.jpg");
  // An unreadable file gives no pixels, so this has to hold before at() is used.
  ASSERT_EQ(page.pixels.size(), 6u);
  // Red at (2, 1) is 40 + 80 * 2 = 200, so anything from 160 to 240 passes.
  EXPECT_NEAR(page.at(2, 1)[0], colour_at(2, 1)[0], 40);

  // A PNG converted back keeps every pixel exactly.
  const Loaded same = load(scratch_ / "c.png");
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) EXPECT_EQ(same.at(x, y), colour_at(x, y));
}

TEST_F(Sips, TurnsAndConvertsInOneRunAndKeepsTheFormatOtherwise) {
  // No format is asked for, so the PNG input has to come out as PNG, which the signature below
  // shows.
  ASSERT_EQ(sips({"-r", "90", input_.string(), "--out", output_.string()}).exit_code, 0);
  EXPECT_TRUE(read_file(output_).starts_with("\x89PNG"));

  const fs::path jpeg = scratch_ / "turned.jpg";
  // A turn and a conversion in the same run: 2x3 as the size of the JPEG proves that asking for a
  // format did not drop the turn.
  ASSERT_EQ(sips({"-s", "format", "jpeg", "-r", "-90", input_.string(), "--out", jpeg.string()})
                .exit_code,
            0);
  const Loaded result = load(jpeg);
  EXPECT_EQ(result.width, kHeight);
  EXPECT_EQ(result.height, kWidth);
}

TEST_F(Sips, TransparencyBecomesWhiteInJpeg) {
  const fs::path clear = scratch_ / "clear.png";
  save(picture(true).get(), clear, "png");
  const fs::path jpeg = scratch_ / "clear.jpg";
  ASSERT_EQ(sips({"-s", "format", "jpeg", clear.string(), "--out", jpeg.string()}).exit_code, 0);
  const Loaded result = load(jpeg);
  ASSERT_EQ(result.pixels.size(), 6u);
  // The pixel at (0, 0) is stored as 40, 60, 200 with zero alpha. Dropping the alpha would leave
  // red near 40 and blending on black near 0; only white lifts all three channels. The limit is
  // 200 and not 255 because JPEG lets the neighbours' colours bleed in.
  for (const guchar channel : result.at(0, 0)) EXPECT_GT(channel, 200);
}

TEST_F(Sips, RefusesWithAReasonAndWritesNothing) {
  const fs::path folder = scratch_ / "folder";
  // Has to exist before the runs, since one case names it as the output; it must still be empty at
  // the end.
  fs::create_directory(folder);
  const fs::path ppm = scratch_ / "raw.ppm";
  std::ofstream(ppm, std::ios::binary) << "P6\n1 1\n255\n\x01\x02\x03";
  const fs::path out = scratch_ / "never.png";
  // Exit code 2 goes with arguments that are refused as such, 1 with files that cannot be read,
  // replaced or written. The messages are compared as beginnings, since some go on with a path.
  const struct {
    std::vector<std::string> args;
    int exit_code;
    const char* says;
  } cases[] = {
      {{input_.string()}, 2, "Error: --out OUTPUT is needed"},
      {{"-s", "format", "gif", input_.string(), "--out", out.string()},
       2,
       "Error: format not supported: gif"},
      {{"-s", "quality", "5", input_.string(), "--out", out.string()},
       2,
       "Error: property not supported: quality"},
      {{"-r", "45", input_.string(), "--out", out.string()},
       2,
       "Error: rotation must be a multiple of 90 degrees: 45"},
      {{"-r", "ninety", input_.string(), "--out", out.string()},
       2,
       "Error: rotation is not a whole number of degrees: ninety"},
      {{"-f", "diagonal", input_.string(), "--out", out.string()},
       2,
       "Error: flip must be horizontal or vertical: diagonal"},
      {{"-z", input_.string(), "--out", out.string()}, 2, "Error: unknown option: -z"},
      {{input_.string(), input_.string(), "--out", out.string()},
       2,
       "Error: exactly one input file is needed"},
      {{"-r", "90", (scratch_ / "missing.png").string(), "--out", out.string()},
       1,
       "Error: cannot read "},
      {{"-r", "90", input_.string(), "--out", input_.string()},
       1,
       "Error: the output would replace the input"},
      {{"-r", "90", input_.string(), "--out", folder.string()}, 1, "Error: the output is a folder"},
      {{"-r", "90", ppm.string(), "--out", out.string()}, 1, "Error: cannot write the format pnm"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = sips(c.args);
    EXPECT_EQ(outcome.exit_code, c.exit_code) << ::testing::PrintToString(c.args);
    EXPECT_TRUE(outcome.err.starts_with(c.says)) << outcome.err;
    EXPECT_EQ(outcome.out, "");
  }
  // The cases share this output name, so one check after the loop catches a refused run that wrote
  // it. The case that names the input as its output is covered by TearDown.
  EXPECT_FALSE(fs::exists(out));
  EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(Sips, RefusesAPicturePastTheCeilingBeforeDecodingIt) {
  // A PNG the header reader knows, and an SVG only GdkPixbuf's header reading measures.
  const fs::path png = scratch_ / "huge.png";
  ASSERT_TRUE(testing::write_flat_png(png.string(), 30000, 30000));
  const fs::path svg = scratch_ / "huge.svg";
  std::ofstream(svg) << R"(<svg xmlns="http://www.w3.org/2000/svg" width="20000" height="20000"/>)";
  // The messages are compared whole, down to the line end. 30000 * 30000 is 900 million pixels and
  // 20000 * 20000 is 400 million, both over the 200 megapixels allowed.
  const struct {
    fs::path input;
    const char* says;
  } cases[] = {
      {png,
       "Error: The picture is 30000 \u00d7 30000 pixels (900 megapixels): pictures can have "
       "at most 200 megapixels.\n"},
      {svg,
       "Error: The picture is 20000 \u00d7 20000 pixels (400 megapixels): pictures can have "
       "at most 200 megapixels.\n"},
  };
  for (const auto& c : cases) {
    const fs::path out = scratch_ / "never.jpg";
    const Outcome outcome = sips({"-s", "format", "jpeg", c.input.string(), "--out", out.string()});
    EXPECT_EQ(outcome.exit_code, 1) << c.input;
    EXPECT_EQ(outcome.err, c.says);
    EXPECT_FALSE(fs::exists(out));
  }
}

}  // namespace
}  // namespace vantorel
