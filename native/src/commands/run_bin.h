#pragma once
// Runs one tool program with an argument list and answers its two outputs.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fw/call.h"
#include "fw/folders.h"
#include "fw/process.h"
#include "fw/result.h"
#include "fw/tool_arguments.h"

namespace vantorel {

using RunBinDone = std::function<void(fw::Result<nlohmann::json>)>;

// What the calling window may run: its named commands (the shell's execute scope) and where
// the paths of their arguments may lie.
struct RunBinRules {
  fw::CommandScope commands;
  fw::Folders folders;
  fw::ToolPathDecider decide;
};

// The body without the call: `bin` must resolve (links followed) to a file inside an archive
// folder of `library` that one of the window's named commands starts, and `args` must pass that
// command's argument rule (the program gets them as the rule turns them out: paths with their
// links resolved). The program runs with the system's PATH. The run waits its turn in
// `processes`' tool queue as a run of `tag` (the calling window, and the page's run id if it
// gave one); `done` gets the answer on the main thread (at once for a program refused or not
// found). The progress lines go to `print_to` (standard output in the program). Main thread
// only.
//
// Besides the exit-status failures, a run the runner stopped fails with
// "Command stopped at its time limit" or "Command cancelled", then a line feed, "Stderr: " and
// the error output so far.
void run_bin(fw::process::Runner& processes, const std::string& bin,
             const std::vector<std::string>& args, const std::filesystem::path& library,
             const RunBinRules& rules, std::FILE* print_to, RunBinDone done,
             fw::process::RunTag tag = {});

// ["a", "b"]: each element in double quotes, with quotes, backslashes and control characters
// escaped by a backslash.
std::string list_form(const std::vector<std::string>& items);

}  // namespace vantorel
