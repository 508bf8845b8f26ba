// What a program takes of the process runner's slots: tool runs of the library queue, the
// encoders that spread over every core take a share of them, and helpers never wait.
#include "commands/tool_costs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantorel {
namespace {

TEST(ToolCosts, LibraryToolsQueueAndHelpersNeverWait) {
  const std::filesystem::path library = "/data/app/lib";
  const auto cost = tool_cost(library);
  const std::vector<std::string> convert = {"-i", "/in.mp4", "-c:v", "libx264", "/t.mp4"};
  const std::vector<std::string> thumbnail = {"-y",   "-i", "/in.mp4", "-vframes", "1",
                                              "-q:v", "10", "-update", "1",        "/t.jpg"};
  const struct {
    std::filesystem::path program;
    std::vector<std::string> args;
    unsigned slots;
    unsigned expected;
  } cases[] = {
      {library / "webp-x86_64/bin/cwebp", {}, 8, 1},
      {library / "magick/Magick.app/Contents/MacOS/magick", {}, 8, 1},
      {library / "ffmpeg/ffmpeg", convert, 8, 3},  // a third of the cores, rounded up
      {library / "ffmpeg/ffmpeg", convert, 1, 1},
      // A row's first frame and a file's length never wait behind the conversions.
      {library / "ffmpeg/ffmpeg", thumbnail, 8, 0},
      {library / "ffmpeg/ffmpeg", {"-i", "/in.mp4", "-frames:v", "1", "/t.jpg"}, 8, 0},
      {library / "ffmpeg/ffmpeg", {"-i", "/in.mp4", "-vframes", "10", "/t.mp4"}, 8, 3},
      {library / "ffmpeg/ffprobe", {"-v", "error", "/in.mp4"}, 2, 0},
      {library / "scripts/kill-all.sh", {"42"}, 8, 0},  // ends a run: never waits behind it
      {"/usr/bin/pkill", {}, 8, 0},
      {"/opt/vantorel/bin/sips", {}, 8, 0},
      {"/data/app/library-elsewhere/ffmpeg", convert, 8, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cost(fw::process::Spec(c.program, c.args), c.slots), c.expected)
        << c.program << " of " << c.slots;
  }
}

}  // namespace
}  // namespace vantorel
