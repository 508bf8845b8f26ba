#pragma once
// Turns the values a page hands a program into the program's argument list, or refuses them,
// by the program's argument rule (fw/tool_rule.h). Every path a value names must lie where the
// caller's window may reach (the caller decides), and the program gets it with its links
// resolved, so swapping a link after the check changes nothing. Paths are always absolute (a
// relative one would depend on the working folder, and a name such as "concat:x" or "|cmd"
// would be read as something else than a file); a path read must name an existing file, which
// the program then takes as it is (no wildcard or template of the program's own applies to a
// name that exists); a path written names a file or nothing yet.
//
// Nothing here starts a process. Refusals name the argument by position and never quote a
// value: values are user paths and passwords.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fw/path_grants.h"
#include "fw/path_scope.h"
#include "fw/result.h"
#include "fw/tool_rule.h"

namespace fw {

// Where the calling window may reach: `path` for `access`, answered with its links resolved.
using ToolPathDecider =
    std::function<PathCheck(const std::filesystem::path& path, PathAccess access)>;

struct ToolArgumentContext {
  std::string name;  // the named command, for refusals
  ToolPathDecider decide;
  // A "program" value as written ("$APPDATA/lib/x/x") made absolute; nothing when it names an
  // unknown folder.
  std::function<std::optional<std::filesystem::path>(const std::string&)> program;
  std::optional<std::filesystem::path> cwd;  // the working folder, checked
};

// A checked argument list. The tokens of secret options are kept apart from it: the program
// gets them only through an argument file whose token (the rule's "argument_file" prefix and
// the file's path) goes at `secrets_at` of `args` (fw/argument_file.h).
struct CheckedArguments {
  std::vector<std::string> args;
  std::vector<std::string> secrets;
  std::size_t secrets_at = 0;
  std::string argument_file;  // the rule's prefix
};

Result<CheckedArguments> check_tool_arguments(const ToolRule& rule,
                                              const std::vector<std::string>& values,
                                              const ToolArgumentContext& context);

// The working folder the page named, checked against the rule's "cwd": an existing folder the
// window reaches for that access; answered with its links resolved.
Result<std::filesystem::path> check_tool_cwd(const ToolRule& rule, const std::string& given,
                                             const ToolArgumentContext& context);

}  // namespace fw
