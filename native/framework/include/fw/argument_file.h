#pragma once
// Secret arguments (passwords) handed to a program through a file it reads arguments from, as
// Ghostscript does for "@FILE": a process's command line is readable by every local process
// (/proc/PID/cmdline, ps), a file of mode 0600 in the user's private temporary folder is not.
// The file is made new under an unpredictable name, holds one token a line, and is removed when
// its owner goes: right after the run it served.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fw/plugins/shell_plugin.h"
#include "fw/result.h"

namespace fw {

class ArgumentFile {
 public:
  // Writes `tokens` into a new file of `folder`. A token the program could not read back whole
  // (blanks, line ends, quotes, backslashes, control characters) is refused: the rule that lets
  // a secret through must keep it to plain characters.
  static Result<std::unique_ptr<ArgumentFile>> write(const std::filesystem::path& folder,
                                                     const std::vector<std::string>& tokens);
  ~ArgumentFile();
  ArgumentFile(const ArgumentFile&) = delete;
  ArgumentFile& operator=(const ArgumentFile&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  explicit ArgumentFile(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

// Moves the secrets of `call` into an argument file in `folder` and puts the file's token in
// their place in `call.args`. Nothing (a null owner) when the call has no secrets. Keep the
// owner until the program has ended.
Result<std::unique_ptr<ArgumentFile>> move_secrets_to_file(ProgramCall& call,
                                                           const std::filesystem::path& folder);

}  // namespace fw
