// What a program takes of the process runner's slots: tool runs of the library queue, the
// encoders that spread over every core take a share of them, and helpers never wait.
#include "commands/tool_costs.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

TEST(ToolCosts, LibraryToolsQueueAndHelpersNeverWait) {
  const std::filesystem::path library = "/data/app/lib";
  const auto cost = tool_cost(library);
  const struct {
    std::filesystem::path program;
    unsigned slots;
    unsigned expected;
  } cases[] = {
      {library / "webp-x86_64/bin/cwebp", 8, 1},
      {library / "magick/Magick.app/Contents/MacOS/magick", 8, 1},
      {library / "ffmpeg/ffmpeg", 8, 3},  // a third of the cores, rounded up
      {library / "ffmpeg/ffprobe", 2, 1},
      {library / "ffmpeg/ffmpeg", 1, 1},
      {library / "scripts/kill-all.sh", 8, 0},  // ends a run: never waits behind it
      {"/usr/bin/pkill", 8, 0},
      {"/opt/vantorel/bin/sips", 8, 0},
      {"/data/app/library-elsewhere/ffmpeg", 8, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cost(c.program, c.slots), c.expected) << c.program << " of " << c.slots;
  }
}

}  // namespace
}  // namespace vantorel
