#include "commands/tool_profiles.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <system_error>

#include "commands/tool_paths.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

// What a run takes of the tool queue's slots (about one per core).
enum class Cores {
  One,
  // Encoders and decoders that start a thread per core: a third of them each, so a few jobs
  // share the machine instead of one job per core starving them all.
  Third,
  None,  // never waits in the queue
};

struct Profile {
  std::string_view program;  // file name
  Cores cores;
  // Private writable memory; 0: none. Measured peaks: cwebp, pngquant and jpegoptim stay under
  // 500 MiB for an 81-megapixel photo (ImageMagick keeps big pictures in its disk cache), while
  // a 30000x30000 picture needs 3.6 GB; ffmpeg takes 1.3 GiB for a 1080p H.264 encode on 8
  // cores, about four times that for 4K.
  std::uint64_t memory;
  std::chrono::seconds time;  // 0: none
};

// A picture (or one page, one font) takes seconds: minutes mean a hostile file.
constexpr Profile kPicture{"", Cores::One, 1 * kGiB, 5min};

// A program of the library not named here is taken as a picture program.
constexpr Profile kProfiles[] = {
    // An encode of a long film takes hours.
    {"ffmpeg", Cores::Third, 4 * kGiB, 12h},
    // Reads a container's headers (its rule allows nothing that decodes): a moment's work that
    // a file's length waits for, so it never queues behind the conversions.
    {"ffprobe", Cores::None, 1 * kGiB, 5min},
    // A download runs as long as the network takes; it merges with ffmpeg (without re-encoding)
    // under the same limit.
    {"yt-dlp_macos", Cores::One, 2 * kGiB, 12h},
    {"gs", Cores::One, 2 * kGiB, 1h},
    {"pdftoppm", Cores::One, 2 * kGiB, 1h},
    {"pdftopng", Cores::One, 2 * kGiB, 1h},
    {"pdftohtml", Cores::One, 2 * kGiB, 1h},
    {"FontForge", Cores::One, 2 * kGiB, 10min},
    {"woff2_decompress", Cores::One, 512 * kMiB, 5min},
    // Ends a download's process tree: it must never wait behind the runs it ends, nor be ended
    // itself.
    {"kill-all.sh", Cores::None, 0, 0s},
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

std::optional<Profile> profile_of(const fs::path& program, const fs::path& library) {
  if (!in_library(program, library)) return std::nullopt;
  const auto name = program.filename().string();
  const auto* found = std::ranges::find(kProfiles, name, &Profile::program);
  return found == std::end(kProfiles) ? kPicture : *found;
}

fw::process::Limits limits_of(const Profile& profile) {
  fw::process::Limits limits;
  if (profile.memory > 0) limits.memory = profile.memory;
  if (profile.time > 0s) limits.time = profile.time;
  return limits;
}

}  // namespace

fw::process::Runner::Cost tool_cost(fs::path library) {
  return [library = std::move(library)](const fw::process::Spec& spec, unsigned cores) -> unsigned {
    const auto profile = profile_of(spec.program, library);
    if (!profile) return 0;
    if (profile->program == "ffmpeg" && one_frame(spec)) return 0;
    switch (profile->cores) {
      case Cores::One:
        return 1;
      case Cores::Third:
        return std::max(1u, (cores + 2) / 3);
      case Cores::None:
        break;
    }
    return 0;
  };
}

fw::process::Runner::LimitsOf tool_limits(fs::path library, fs::path resource_bin) {
  return [library = std::move(library),
          converter = (resource_bin / "sips").lexically_normal()](const fs::path& program) {
    if (const auto profile = profile_of(program, library)) return limits_of(*profile);
    if (program.lexically_normal() == converter) return limits_of(kPicture);
    return fw::process::Limits{};
  };
}

}  // namespace vantorel
