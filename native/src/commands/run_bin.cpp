#include "commands/run_bin.h"

#include <sys/wait.h>

#include <mutex>

#include "commands/lossy_utf8.h"
#include "commands/process_runner.h"
#include "commands/registry.h"
#include "commands/tool_paths.h"
#include "fw/log.h"
#include "log_target.h"

namespace vantorel {
namespace {

// Several runs go on side by side on the worker pool; each one's lines stay together.
void print_block(std::FILE* to, const std::string& text) {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  std::fwrite(text.data(), 1, text.size(), to);
  std::fflush(to);
}

}  // namespace

fw::Result<nlohmann::json> run_bin_within(const std::string& bin,
                                          const std::vector<std::string>& args,
                                          const std::vector<std::filesystem::path>& roots,
                                          std::FILE* print_to) {
  // Standard output only: the log file travels with bug reports and must not carry the
  // arguments (user paths) or the tools' output.
  print_block(print_to, "Running command: " + bin + " with args: " + list_form(args) + "\n");

  auto program = locate_allowed_program(bin, roots);
  if (!program) {
    if (program.error().starts_with(kRefusedProgram)) {
      fw::log::error(kLogTarget, "run_bin: refused a program outside the allowed folders");
    }
    return fw::fail("Failed to execute process: " + program.error());
  }
  auto outcome = run_process(*program, bin, args);
  if (!outcome) return fw::fail("Failed to execute process: " + outcome.error());

  const std::string status = exit_status_text(outcome->wait_status);
  std::string out = decode_lossy_utf8(outcome->out);
  std::string err = decode_lossy_utf8(outcome->err);
  print_block(print_to, "Command executed, status: " + status + "\nstdout: " + out +
                            "\nstderr: " + err + "\n");
  if (WIFEXITED(outcome->wait_status) && WEXITSTATUS(outcome->wait_status) == 0) {
    return nlohmann::json::array({std::move(out), std::move(err)});
  }
  return fw::fail("Command failed with status: " + status + "\nStderr: " + err);
}

namespace {

struct RunBinArgs {
  std::string bin;
  std::vector<std::string> args;
};

const Registered kRunBin(
    "run_bin", fw::Thread::Worker,
    [](fw::Services& services, const fw::Call& call) -> fw::Result<nlohmann::json> {
      const auto in = FW_TRY(fw::Args(call).read(fw::field("bin", &RunBinArgs::bin),
                                                 fw::field("args", &RunBinArgs::args)));
      return run_bin_within(in.bin, in.args, program_roots(services.folders), stdout);
    });

}  // namespace

}  // namespace vantorel
