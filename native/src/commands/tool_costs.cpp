#include "commands/tool_costs.h"

#include <algorithm>
#include <string_view>
#include <system_error>

#include "commands/tool_paths.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

struct Share {
  std::string_view program;  // file name
  unsigned numerator;        // share of the cores; 0: never waits in the queue
  unsigned denominator;
};

// A program not named here takes one core.
constexpr Share kShares[] = {
    // Encoders and decoders that start a thread per core: a third of them each, so a few jobs
    // share the machine instead of one job per core starving them all.
    {"ffmpeg", 1, 3},
    // Reads a container's headers (its rule allows nothing that decodes): a moment's work that
    // a file's length waits for, so it never queues behind the conversions.
    {"ffprobe", 0, 1},
    // Ends a download's process tree: it must never wait behind the runs it ends.
    {"kill-all.sh", 0, 1},
};

// ffmpeg asked for one picture (a video's first frame for its row): done in a moment, and a
// list of videos must show its pictures while longer runs hold the slots.
bool one_frame(const fw::process::Spec& spec) {
  const auto& args = spec.args;
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if ((args[i] == "-vframes" || args[i] == "-frames:v") && args[i + 1] == "1") return true;
  }
  return false;
}

// As named (a link in the library to a program elsewhere is still the library's), or with the
// links of the folders above resolved (run_bin names the real file).
bool in_library(const fs::path& program, const fs::path& library) {
  if (strictly_inside(program.lexically_normal(), library.lexically_normal())) return true;
  std::error_code program_error;
  std::error_code library_error;
  const auto real = fs::weakly_canonical(program, program_error);
  const auto real_library = fs::weakly_canonical(library, library_error);
  return !program_error && !library_error && strictly_inside(real, real_library);
}

}  // namespace

fw::process::Runner::Cost tool_cost(fs::path library) {
  return [library = std::move(library)](const fw::process::Spec& spec, unsigned cores) -> unsigned {
    if (!in_library(spec.program, library)) return 0;
    const auto name = spec.program.filename().string();
    if (name == "ffmpeg" && one_frame(spec)) return 0;
    for (const auto& share : kShares) {
      if (name != share.program) continue;
      if (share.numerator == 0) return 0;
      return std::max(1u, (cores * share.numerator + share.denominator - 1) / share.denominator);
    }
    return 1;
  };
}

}  // namespace vantorel
