#pragma once
// Runs one program to its end from a worker thread: argument list only (no shell, no search
// path), standard input at end of file, both outputs read whole at the same time so a child
// never blocks on a full pipe. Touches nothing of GTK or GLib.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fw/result.h"

namespace vantorel {

struct ProcessOutcome {
  int wait_status = 0;  // as waitpid(2) reports it
  std::string out;      // raw bytes
  std::string err;
};

// Starts `program` (taken as is, never looked up in PATH) with `args` and waits for its end.
// The program sees `name` as its own (argv[0]): the path it was asked for by, which matters
// to multi-call programs reached through a link. A start that fails answers "<description>
// (os error N)".
fw::Result<ProcessOutcome> run_process(const std::filesystem::path& program,
                                       const std::string& name,
                                       const std::vector<std::string>& args);

// "exit status: N", "signal: N (SIGNAME)", with " (core dumped)" when a core was written.
std::string exit_status_text(int wait_status);

// ["a", "b"]: each element in double quotes, with quotes, backslashes and control characters
// escaped by a backslash.
std::string list_form(const std::vector<std::string>& items);

}  // namespace vantorel
