// What a program takes while it runs: tool runs of the library queue, the encoders that spread
// over every core take a share of them, and helpers never wait; every tool program, and our own
// picture converter, runs under a memory and time limit fitting what it does.
#include "commands/tool_profiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantorel {
namespace {

using namespace std::chrono_literals;

const std::filesystem::path kLibrary = "/data/app/lib";
const std::filesystem::path kResourceBin = "/opt/vantorel/bin";

TEST(ToolProfiles, LibraryToolsQueueAndHelpersNeverWait) {
  const auto cost = tool_cost(kLibrary);
  const std::vector<std::string> convert = {"-i", "/in.mp4", "-c:v", "libx264", "/t.mp4"};
  const std::vector<std::string> thumbnail = {"-y",   "-i", "/in.mp4", "-vframes", "1",
                                              "-q:v", "10", "-update", "1",        "/t.jpg"};
  const struct {
    std::filesystem::path program;
    std::vector<std::string> args;
    unsigned slots;
    unsigned expected;
  } cases[] = {
      {kLibrary / "webp-x86_64/bin/cwebp", {}, 8, 1},
      {kLibrary / "magick/Magick.app/Contents/MacOS/magick", {}, 8, 1},
      {kLibrary / "ffmpeg/ffmpeg", convert, 8, 3},  // a third of the cores, rounded up
      {kLibrary / "ffmpeg/ffmpeg", convert, 1, 1},
      // A row's first frame and a file's length never wait behind the conversions.
      {kLibrary / "ffmpeg/ffmpeg", thumbnail, 8, 0},
      {kLibrary / "ffmpeg/ffmpeg", {"-i", "/in.mp4", "-frames:v", "1", "/t.jpg"}, 8, 0},
      {kLibrary / "ffmpeg/ffmpeg", {"-i", "/in.mp4", "-vframes", "10", "/t.mp4"}, 8, 3},
      {kLibrary / "ffmpeg/ffprobe", {"-v", "error", "/in.mp4"}, 2, 0},
      {kLibrary / "scripts/kill-all.sh", {"42"}, 8, 0},  // ends a run: never waits behind it
      {"/usr/bin/pkill", {}, 8, 0},
      {kResourceBin / "sips", {}, 8, 0},
      {"/data/app/library-elsewhere/ffmpeg", convert, 8, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cost(fw::process::Spec(c.program, c.args), c.slots), c.expected)
        << c.program << " of " << c.slots;
  }
}

TEST(ToolProfiles, PictureProgramsGetTightLimitsEncodersAndDownloadsGenerousOnes) {
  const auto limits = tool_limits(kLibrary, kResourceBin);
  constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
  const struct {
    std::filesystem::path program;
    std::optional<std::uint64_t> memory;
    std::optional<std::chrono::seconds> time;
  } cases[] = {
      {kLibrary / "webp-x86_64/bin/cwebp", kGiB, 5min},
      {kLibrary / "magick/Magick.app/Contents/MacOS/magick", kGiB, 5min},
      {kLibrary / "pngquant/pngquant", kGiB, 5min},
      {kResourceBin / "sips", kGiB, 5min},  // our stand-in decodes pictures too
      {kLibrary / "ffmpeg/ffmpeg", 4 * kGiB, 12h},
      {kLibrary / "yt-dlp_macos/yt-dlp_macos", 2 * kGiB, 12h},
      {kLibrary / "gs/gs", 2 * kGiB, 1h},
      // Ends other runs: nothing may stop it.
      {kLibrary / "scripts/kill-all.sh", std::nullopt, std::nullopt},
      // Hands files to the user's applications, which would inherit its limits.
      {kResourceBin / "open", std::nullopt, std::nullopt},
      {"/usr/bin/zip", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = limits(c.program);
    EXPECT_EQ(got.memory, c.memory) << c.program;
    EXPECT_EQ(got.time, c.time) << c.program;
  }
}

}  // namespace
}  // namespace vantorel
