// Applying a staged update at launch: verify again, unpack beside the program folder, swap,
// and run the new program in this process with a guard watching it.
#include "fw/update_launch.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <glib.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "fw/context.h"
#include "fw/folders.h"
#include "fw/installation_settings.h"
#include "fw/log.h"
#include "fw/plugins/update_package.h"
#include "fw/plugins/updater_plugin.h"
#include "fw/process.h"
#include "fw/single_instance.h"
#include "fw/unique_fd.h"
#include "update_files.h"

extern char** environ;

namespace fw {
namespace {

namespace fs = std::filesystem;
using update_detail::entry_exists;
using update_detail::errno_text;

constexpr const char* kTarget = "fw::updater";
constexpr const char* kGuardVariable = "FW_UPDATE_GUARD";
// "<descriptor>,<guard's process id>"
constexpr const char* kConfirmVariable = "FW_UPDATE_CONFIRM";
// What the new program tells its guard.
constexpr char kStarted = 'Y';
// What a launch that undid the update itself tells the guard: nothing is left to do.
constexpr char kStandDown = 'N';
// The descriptor on which a guard finds its end of the channel (fw::process::Spec::channel).
constexpr int kGuardFd = 3;

// This process's end of the channel to its guard, when the program it was before started one.
UniqueFd confirm_fd;
int guard_pid = 0;

// Swaps two folders in one step. File systems without the exchange get three renames.
Status exchange(const fs::path& a, const fs::path& b) {
  if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) return {};
  if (errno != EINVAL && errno != ENOSYS) {
    return fail(
        fmt::format("cannot swap {} and {}: {}", a.string(), b.string(), errno_text(errno)));
  }
  const auto aside = a.parent_path() / (a.filename().string() + ".swap");
  if (::rename(a.c_str(), aside.c_str()) != 0 || ::rename(b.c_str(), a.c_str()) != 0) {
    const int error = errno;
    ::rename(aside.c_str(), a.c_str());
    return fail(
        fmt::format("cannot swap {} and {}: {}", a.string(), b.string(), errno_text(error)));
  }
  if (::rename(aside.c_str(), b.c_str()) != 0) {
    return fail(
        fmt::format("cannot move {} to {}: {}", aside.string(), b.string(), errno_text(errno)));
  }
  return {};
}

void remove_tree(const fs::path& path) {
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

// The environment of this process without the updater's own variables, plus `extra`.
std::vector<std::string> environment_with(const std::string& extra) {
  std::vector<std::string> out;
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string_view text(*entry);
    if (text.starts_with(std::string(kGuardVariable) + "=") ||
        text.starts_with(std::string(kConfirmVariable) + "=")) {
      continue;
    }
    out.emplace_back(text);
  }
  if (!extra.empty()) out.push_back(extra);
  return out;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (auto& text : texts) out.push_back(text.data());
  out.push_back(nullptr);
  return out;
}

Status exec_program(const fs::path& program, std::vector<std::string> argv,
                    const std::string& env) {
  if (argv.empty()) argv.push_back(program.string());
  auto environment = environment_with(env);
  auto args = pointers(argv);
  auto envp = pointers(environment);
  ::execve(program.c_str(), args.data(), envp.data());
  return fail(fmt::format("cannot start {}: {}", program.string(), errno_text(errno)));
}

Status start_in_place(const fs::path& program, const std::vector<std::string>& argv, int fd,
                      int guard) {
  // The channel must survive the start; nothing else of ours needs to.
  const int flags = ::fcntl(fd, F_GETFD);
  if (flags < 0 || ::fcntl(fd, F_SETFD, flags & ~FD_CLOEXEC) != 0) {
    return fail(fmt::format("cannot hand the update channel over: {}", errno_text(errno)));
  }
  return exec_program(program, argv, fmt::format("{}={},{}", kConfirmVariable, fd, guard));
}

Result<int> spawn_guard(const fs::path& staging, const fs::path& guard, int read_fd) {
  // The guard must outlive this process, which becomes the new program next, and report on
  // its output: it runs beside it, not detached.
  process::Spec spec(guard);
  // The confirmation variable left this process's environment when it started.
  spec.environment = {fmt::format("{}={}", kGuardVariable, staging.string())};
  spec.channel = read_fd;
  auto pid = process::start_unwaited(spec);
  if (!pid) return fail("cannot start the update guard: " + pid.error());
  return *pid;
}

// Puts the replaced folder back in place of the new one, which goes.
Status undo(const UpdateStaging& staging, const AppliedUpdate& applied) {
  if (!entry_exists(applied.previous)) {
    return fail(fmt::format("the replaced folder {} is gone", applied.previous.string()));
  }
  if (auto swapped = exchange(applied.folder, applied.previous); !swapped) return swapped;
  remove_tree(applied.previous);
  staging.clear_applied();
  return staging.record_failed(applied.version);
}

Result<UpdateLaunchOutcome> refuse(const UpdateStaging& staging, std::string why) {
  staging.discard_staged();
  return fail("the staged update was refused: " + why);
}

}  // namespace

Result<UpdateLaunchOutcome> apply_staged_update(const UpdateLaunch& launch) {
  const UpdateStaging staging(launch.staging);
  // Most launches find nothing and touch nothing.
  if (!entry_exists(launch.staging / "pending.json")) return UpdateLaunchOutcome::NothingStaged;
  auto lock = staging.lock();
  if (!lock) return fail(lock.error());
  auto staged = staging.staged();
  if (!staged) return refuse(staging, staged.error());
  if (!*staged) return UpdateLaunchOutcome::NothingStaged;
  const auto& update = **staged;

  UniqueFd package(::open(update.package.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  struct stat info {};
  if (!package || ::fstat(package.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return refuse(staging, fmt::format("its package {} cannot be read", update.package.string()));
  }
  // What is verified is what gets unpacked: both read the same open file.
  auto version =
      verify_update_package({launch.pubkey, update.signature, launch.current, {}}, package.get());
  if (!version) return refuse(staging, version.error());

  const auto folder = launch.program.parent_path();
  const auto parent = folder.parent_path();
  const auto name = folder.filename().string();
  const auto next = parent / ("." + name + "-next");
  const auto previous = parent / ("." + name + "-previous");
  const auto source = fs::path("/proc/self/fd") / std::to_string(package.get());
  if (auto unpacked = launch.unpack(source, parent, next); !unpacked) {
    remove_tree(next);
    return refuse(staging, "its package cannot be unpacked: " + unpacked.error());
  }
  const auto new_program = next / launch.program.filename();
  struct stat program_info {};
  if (::lstat(new_program.c_str(), &program_info) != 0 || !S_ISREG(program_info.st_mode) ||
      (program_info.st_mode & S_IXUSR) == 0) {
    remove_tree(next);
    return refuse(staging, fmt::format("its package holds no program {}",
                                       launch.program.filename().string()));
  }

  remove_tree(previous);
  if (auto swapped = exchange(folder, next); !swapped) {
    remove_tree(next);
    return refuse(staging, swapped.error());
  }
  // The replaced folder stays until the new program has started.
  auto kept = previous;
  if (::rename(next.c_str(), previous.c_str()) != 0) kept = next;
  const AppliedUpdate applied{version->text, launch.current.text, folder,
                              kept,          launch.program,      launch.argv};
  if (auto recorded = staging.record_applied(applied); !recorded) {
    (void)exchange(folder, kept);
    remove_tree(kept);
    return refuse(staging, "cannot record it: " + recorded.error());
  }
  staging.discard_staged();

  PipeFds channel;
  if (const int error = make_pipe(channel); error != 0) {
    (void)undo(staging, applied);
    return fail(
        fmt::format("the update to {} cannot be started: {}", applied.version, errno_text(error)));
  }
  int guard = 0;
  if (auto guarded = launch.start_guard(kept / launch.program.filename(), channel.read.get());
      guarded) {
    guard = *guarded;
  } else {
    // Without a guard the update still runs; a failed start is then undone below or stays.
    log::warn(kTarget, guarded.error());
  }
  channel.read.reset();
  auto started = launch.start(launch.program, launch.argv, channel.write.get(), guard);
  if (started) {
    (void)channel.write.release();  // the started program owns it now
    return UpdateLaunchOutcome::Applied;
  }
  const char stand_down = kStandDown;
  (void)write_to_pipe(channel.write.get(), &stand_down, 1);
  if (auto undone = undo(staging, applied); !undone) {
    return fail(fmt::format("the update to {} cannot be started ({}) nor undone ({})",
                            applied.version, started.error(), undone.error()));
  }
  return fail(
      fmt::format("the update to {} cannot be started: {}", applied.version, started.error()));
}

void apply_staged_update_at_launch(const Context& context, const UpdateUnpacker& unpack) {
  auto folders = resolve_folders(context.identity.identifier);
  if (!folders) return;
  UpdateLaunch launch;
  launch.staging = folders->app_data / "updates";
  if (!entry_exists(launch.staging / "pending.json")) return;

  const auto& all = context.plugin_settings;
  const auto own = all.is_object() && all.contains("updater") ? all["updater"] : nlohmann::json();
  static const InstallationSettings kNoSettings;
  auto settings = read_updater_settings(own, context.settings ? *context.settings : kNoSettings);
  auto current = parse_release_version(context.package.version.text);
  std::error_code error;
  const auto program = fs::read_symlink("/proc/self/exe", error);
  if (!settings || !current || error) {
    log::error(kTarget, "the staged update cannot be applied: the updater is not set up");
    return;
  }
  launch.program = program;
  launch.current = std::move(*current);
  launch.pubkey = settings->pubkey;
  launch.unpack = unpack;
  launch.argv = own_command_line();
  launch.start_guard = [staging = launch.staging](const fs::path& guard, int read_fd) {
    return spawn_guard(staging, guard, read_fd);
  };
  launch.start = start_in_place;
  if (auto applied = apply_staged_update(launch); !applied) log::error(kTarget, applied.error());
}

void prepare_update_launch() {
  if (const char* staging = std::getenv(kGuardVariable)) {
    auto outcome = guard_applied_update(staging, UniqueFd(kGuardFd));
    if (!outcome) {
      std::fprintf(stderr, "update guard: %s\n", outcome.error().c_str());
      std::exit(1);
    }
    if (outcome->restart) {
      std::fprintf(stderr, "update guard: the update to %s did not start; %s runs again\n",
                   outcome->restart->version.c_str(), outcome->restart->from.c_str());
      const auto started =
          exec_program(outcome->restart->program, outcome->restart->argv, std::string());
      std::fprintf(stderr, "update guard: %s\n", started.error().c_str());
      std::exit(1);
    }
    std::exit(0);
  }
  if (const char* text = std::getenv(kConfirmVariable)) {
    char* end = nullptr;
    const long fd = std::strtol(text, &end, 10);
    const long guard = *end == ',' ? std::strtol(end + 1, &end, 10) : -1;
    struct stat info {};
    if (*end == '\0' && fd > STDERR_FILENO && fd < 65536 && guard >= 0 && guard < (1L << 22) &&
        ::fstat(static_cast<int>(fd), &info) == 0 && S_ISFIFO(info.st_mode)) {
      confirm_fd.reset(static_cast<int>(fd));
      guard_pid = static_cast<int>(guard);
      ::fcntl(confirm_fd.get(), F_SETFD, FD_CLOEXEC);
    }
    ::unsetenv(kConfirmVariable);
  }
}

void confirm_update_started(const fs::path& staging_folder) {
  const UpdateStaging staging(staging_folder);
  auto applied = staging.applied();
  if (confirm_fd) {
    if (applied && *applied) {
      log::info(kTarget, fmt::format("updated from version {} to {}", (*applied)->from,
                                     (*applied)->version));
    }
    const char started = kStarted;
    (void)write_to_pipe(confirm_fd.get(), &started, 1);
    confirm_fd.reset();
    // The guard was started by the program this process was before; this one collects it.
    if (guard_pid > 0) {
      g_child_watch_add(
          guard_pid, +[](GPid pid, gint, gpointer) { g_spawn_close_pid(pid); }, nullptr);
    }
    return;
  }
  // A record no guard finishes any more (the guard was ended): whichever program runs now has
  // started, so the folder beside it is not needed.
  if (applied && *applied) {
    remove_tree((*applied)->previous);
    staging.clear_applied();
  }
}

void confirm_update_handed_over() {
  if (!confirm_fd) return;
  const char started = kStarted;
  (void)write_to_pipe(confirm_fd.get(), &started, 1);
  confirm_fd.reset();
}

Result<GuardOutcome> guard_applied_update(const fs::path& staging_folder, UniqueFd read_end) {
  char said = 0;
  ssize_t got = 0;
  do {
    got = ::read(read_end.get(), &said, 1);
  } while (got < 0 && errno == EINTR);
  read_end.reset();
  const UpdateStaging staging(staging_folder);
  if (got == 1 && said == kStandDown) return GuardOutcome{};
  auto lock = staging.lock();
  if (!lock) return fail(lock.error());
  auto applied = staging.applied();
  if (!applied) return fail(applied.error());
  if (!*applied) return GuardOutcome{};
  if (got == 1 && said == kStarted) {
    remove_tree((*applied)->previous);
    staging.clear_applied();
    return GuardOutcome{};
  }
  // The new program ended before it had started.
  if (auto undone = undo(staging, **applied); !undone) return fail(undone.error());
  return GuardOutcome{true, std::move(*applied)};
}

}  // namespace fw
