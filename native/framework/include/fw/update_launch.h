#pragma once
// Applying a staged update when the program starts, and the guard that undoes it when the new
// program does not come up.
//
// At launch, before anything of the program runs, a staged package (fw/plugins/update_staging.h)
// is verified again (signature, and a signed version newer than the running one), unpacked
// beside the program folder and swapped with the folder in one atomic exchange; the replaced
// folder waits beside it. The process then runs the program of the swapped folder (same process
// id, arguments and standard streams), and a guard process, started from the replaced folder,
// waits until the new program says that it has started. Then the replaced folder goes. When the
// new program ends before that, the guard swaps the replaced folder back, records the version as
// failed (it is not offered again) and starts the previous program anew.
//
// A package is a tar archive (gzip, bzip2, xz or zstd) of the whole program folder, its entries
// relative to the folder, with the program file at the top under the running program's name.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fw/plugins/update_manifest.h"
#include "fw/plugins/update_staging.h"
#include "fw/result.h"
#include "fw/unique_fd.h"

namespace fw {

struct Context;

// Unpacks the archive `package` into `destination`, a folder inside `root` that the unpacker
// replaces whole (the program supplies its own contained unpacker). `package` names a
// descriptor of this process ("/proc/self/fd/N"): the very file that was verified.
using UpdateUnpacker =
    std::function<Status(const std::filesystem::path& package, const std::filesystem::path& root,
                         const std::filesystem::path& destination)>;

struct UpdateLaunch {
  std::filesystem::path staging;
  std::filesystem::path program;  // the running program file; its folder is what is swapped
  ReleaseVersion current;
  std::optional<std::string> pubkey;
  UpdateUnpacker unpack;
  std::vector<std::string> argv;  // what the program was started with
  // Starts the guard program `guard` watching `read_fd`; answers its process id.
  std::function<Result<int>(const std::filesystem::path& guard, int read_fd)> start_guard;
  // Runs `program` in place of this process, handing it `confirm_fd` and the guard's process
  // id (0: no guard); comes back only when that failed.
  std::function<Status(const std::filesystem::path& program, const std::vector<std::string>& argv,
                       int confirm_fd, int guard_pid)>
      start;
};

enum class UpdateLaunchOutcome { NothingStaged, Applied };

// With nothing staged: NothingStaged, and nothing is touched. A staged update that is refused
// or cannot be applied is removed from the staging folder and answered as the error; the
// program folder is as it was and the running program goes on. Applied is answered only when
// `start` came back without an error, which the real one never does.
Result<UpdateLaunchOutcome> apply_staged_update(const UpdateLaunch& launch);

// The same for a program built from `context`: its updater settings, its staging folder, its
// own file and arguments, the guard and the start in place. Refusals and failures are logged.
void apply_staged_update_at_launch(const Context& context, const UpdateUnpacker& unpack);

// The first thing a program's entry calls. Started as an update's guard, the process guards
// and then ends here. Started by an update, it takes over the channel on which it later says
// that it has started (so no child of it inherits that channel).
void prepare_update_launch();

// Once the program has started: tells the guard, which then removes the replaced folder. A
// record of an applied update that no guard waits for any more is cleared here.
void confirm_update_started(const std::filesystem::path& staging);

// For a program an update started that hands its launch over to an instance already running (a
// second launch got there first) and ends: it has started all the same, so its guard keeps the
// update instead of undoing it under the running instance.
void confirm_update_handed_over();

// The guard's work: waits until the program at the other end of `read_end` says it started, or
// ends, and closes it. Answers the program to start again when the update was undone.
struct GuardOutcome {
  bool undone = false;
  std::optional<AppliedUpdate> restart;
};
Result<GuardOutcome> guard_applied_update(const std::filesystem::path& staging, UniqueFd read_end);

}  // namespace fw
