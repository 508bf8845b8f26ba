#include "commands/run_bin.h"

#include <cstdio>

#include "commands/registry.h"
#include "commands/tool_paths.h"
#include "fw/log.h"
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
};

// The child is the runner's to wait for: no thread of ours is held while the tool runs.
const Registered kRunBin("run_bin", [](fw::Services& services, fw::Call& call) -> fw::Status {
  const auto in = FW_TRY(fw::Args(call).read(fw::field("bin", &RunBinArgs::bin),
                                             fw::field("args", &RunBinArgs::args)));
  run_bin(services.processes, in.bin, in.args, tool_library(services.folders), stdout,
          [answer = std::make_shared<fw::Call>(std::move(call))](
              fw::Result<nlohmann::json> result) { answer->settle(std::move(result)); });
  return {};
});

}  // namespace

void run_bin(fw::process::Runner& processes, const std::string& bin,
             const std::vector<std::string>& args, const std::filesystem::path& library,
             std::FILE* print_to, RunBinDone done) {
  // Standard output only: the log file travels with bug reports and must not carry the
  // arguments (user paths) or the tools' output.
  print_block(print_to, "Running command: " + bin + " with args: " + list_form(args) + "\n");

  auto program = locate_tool(bin, library);
  if (!program) {
    if (program.error().starts_with(kRefusedProgram)) {
      fw::log::error(kLogTarget, "run_bin: refused a program outside the tool library");
    }
    return done(fw::fail("Failed to execute process: " + program.error()));
  }
  // The program sees the path it was asked for by as its own name, which matters to
  // multi-call programs reached through a link.
  fw::process::Spec spec(*program, args);
  spec.name = bin;
  processes.run_to_end(std::move(spec), [print_to, done = std::move(done)](
                                            fw::Result<fw::process::Finished> finished) {
    if (!finished) return done(fw::fail("Failed to execute process: " + finished.error()));
    const std::string status = fw::process::exit_status_text(finished->status.wait_status);
    std::string out = fw::decode_lossy_utf8(finished->out);
    std::string err = fw::decode_lossy_utf8(finished->err);
    print_block(print_to, "Command executed, status: " + status + "\nstdout: " + out +
                              "\nstderr: " + err + "\n");
    if (finished->status.success()) {
      return done(nlohmann::json::array({std::move(out), std::move(err)}));
    }
    done(fw::fail("Command failed with status: " + status + "\nStderr: " + err));
  });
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
