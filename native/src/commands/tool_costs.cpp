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
    {"ffprobe", 1, 3},
    // Ends a download's process tree: it must never wait behind the runs it ends.
    {"kill-all.sh", 0, 1},
};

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
  return [library = std::move(library)](const fs::path& program, unsigned cores) -> unsigned {
    if (!in_library(program, library)) return 0;
    const auto name = program.filename().string();
    for (const auto& share : kShares) {
      if (name != share.program) continue;
      if (share.numerator == 0) return 0;
      return std::max(1u, (cores * share.numerator + share.denominator - 1) / share.denominator);
    }
    return 1;
  };
}

}  // namespace vantorel
