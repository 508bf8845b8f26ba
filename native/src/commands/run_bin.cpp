#include "commands/run_bin.h"

#include <cstdio>
#include <optional>

#include "commands/registry.h"
#include "commands/tool_paths.h"
#include "fw/app.h"
#include "fw/argument_file.h"
#include "fw/gate.h"
#include "fw/log.h"
#include "fw/plugins/shell_plugin.h"
#include "fw/utf8.h"
#include "log_target.h"

namespace vantorel {
namespace {

// Several runs go on side by side: each block of lines is written whole, from the main thread.
void print_block(std::FILE* to, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), to);
  std::fflush(to);
}

struct RunBinArgs {
  std::string bin;
  std::vector<std::string> args;
  std::optional<std::string> run_id;
};

// The child is the runner's to wait for: no thread of ours is held while the tool runs.
// The named commands the window may execute, and where its pages reach: a program that runs to
// its end through run_bin is held to what the same window may run through the shell.
RunBinRules rules_for(const fw::Services& services, const std::string& label) {
  RunBinRules rules;
  auto scope = fw::Gate(services.context.acl).decide("plugin:shell|execute", label, true);
  if (scope) rules.commands = std::move(*scope);
  rules.folders = services.folders;
  if (services.app) rules.decide = services.app->tool_reach(label);
  return rules;
}

// A run of the calling window: it ends when that window goes, or by its id.
const Registered kRunBin("run_bin", [](fw::Services& services, fw::Call& call) -> fw::Status {
  const auto in = FW_TRY(fw::Args(call).read(fw::field("bin", &RunBinArgs::bin),
                                             fw::field("args", &RunBinArgs::args),
                                             fw::field("runId", &RunBinArgs::run_id)));
  // Taken before the call moves into the answer.
  const auto rules = rules_for(services, call.window_label());
  fw::process::RunTag tag{call.window_label(), in.run_id.value_or("")};
  run_bin(
      services.processes, in.bin, in.args, tool_library(services.folders), rules, stdout,
      [answer = std::make_shared<fw::Call>(std::move(call))](fw::Result<nlohmann::json> result) {
        answer->settle(std::move(result));
      },
      std::move(tag));
  return {};
});

// The status text of a run: how the child ended, or that we stopped it.
std::string run_status(const fw::process::ExitStatus& status) {
  switch (status.stopped) {
    case fw::process::Stop::TimeLimit:
      return "stopped at its time limit";
    case fw::process::Stop::Cancelled:
      return "cancelled";
    case fw::process::Stop::None:
      break;
  }
  return fw::process::exit_status_text(status.wait_status);
}

}  // namespace

void run_bin(fw::process::Runner& processes, const std::string& bin,
             const std::vector<std::string>& args, const std::filesystem::path& library,
             const RunBinRules& rules, std::FILE* print_to, RunBinDone done,
             fw::process::RunTag tag) {
  // Standard output only: the log file travels with bug reports and must not carry the
  // arguments (user paths) or the tools' output. A run is printed as the program gets it, so a
  // secret shows only as the name of its argument file; a call refused before its rule is
  // known, as it came.
  const auto print_start = [&](const std::vector<std::string>& shown) {
    print_block(print_to, "Running command: " + bin + " with args: " + list_form(shown) + "\n");
  };
  auto program = locate_tool(bin, library);
  if (!program) {
    print_start(args);
    if (program.error().starts_with(kRefusedProgram)) {
      fw::log::error(kLogTarget, "run_bin: refused a program outside the tool library");
    }
    return done(fw::fail("Failed to execute process: " + program.error()));
  }
  const auto name = fw::named_command_for(rules.commands, *program, rules.folders);
  if (!name) {
    print_start(args);
    fw::log::error(kLogTarget, "run_bin: refused a program no named command of the window starts");
    return done(fw::fail(std::string("Failed to execute process: ") + std::string(kRefusedProgram) +
                         "the window may not run this program"));
  }
  auto checked = fw::build_program_call(rules.commands, *name, nlohmann::json(args), std::nullopt,
                                        rules.folders, rules.decide);
  if (!checked) {
    print_start(args);
    // The rule's words only: the arguments are the user's paths.
    fw::log::warn(kLogTarget, "run_bin: " + checked.error());
    return done(fw::fail("Failed to execute process: " + checked.error()));
  }
  auto moved = fw::move_secrets_to_file(*checked, rules.folders.temp);
  print_start(checked->args);
  if (!moved) return done(fw::fail("Failed to execute process: " + moved.error()));
  std::shared_ptr<fw::ArgumentFile> secrets = std::move(*moved);
  // The program sees the path it was asked for by as its own name, which matters to
  // multi-call programs reached through a link.
  fw::process::Spec spec(*program, std::move(checked->args));
  spec.name = bin;
  spec.environment = {"PATH=" + std::string(fw::kToolSearchPath)};
  processes.run_to_end(
      std::move(spec),
      [print_to, done = std::move(done),
       secrets](fw::Result<fw::process::Finished> finished) mutable {
        // Read when the program started: gone before anyone hears of the end.
        secrets.reset();
        if (!finished) return done(fw::fail("Failed to execute process: " + finished.error()));
        const std::string status = run_status(finished->status);
        std::string out = fw::decode_lossy_utf8(finished->out);
        std::string err = fw::decode_lossy_utf8(finished->err);
        print_block(print_to, "Command executed, status: " + status + "\nstdout: " + out +
                                  "\nstderr: " + err + "\n");
        if (finished->status.success()) {
          return done(nlohmann::json::array({std::move(out), std::move(err)}));
        }
        if (finished->status.stopped != fw::process::Stop::None) {
          return done(fw::fail("Command " + status + "\nStderr: " + err));
        }
        done(fw::fail("Command failed with status: " + status + "\nStderr: " + err));
      },
      std::move(tag));
}

std::string list_form(const std::vector<std::string>& items) {
  std::string text = "[";
  for (std::size_t n = 0; n < items.size(); ++n) {
    if (n > 0) text += ", ";
    text += '"';
    for (char c : items[n]) {
      const auto byte = static_cast<unsigned char>(c);
      switch (c) {
        case '"':
          text += "\\\"";
          break;
        case '\\':
          text += "\\\\";
          break;
        case '\n':
          text += "\\n";
          break;
        case '\r':
          text += "\\r";
          break;
        case '\t':
          text += "\\t";
          break;
        case '\0':
          text += "\\0";
          break;
        default:
          if (byte < 0x20 || byte == 0x7F) {
            char escaped[12];
            std::snprintf(escaped, sizeof escaped, "\\u{%x}", byte);
            text += escaped;
          } else {
            text += c;
          }
      }
    }
    text += '"';
  }
  text += "]";
  return text;
}

}  // namespace vantorel
