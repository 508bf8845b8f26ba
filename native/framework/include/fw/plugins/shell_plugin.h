#pragma once
// The shell plugin: pages start programs only through named commands of their call's scope,
// each page value one argument of a fixed program (no shell ever), either to their end
// (`execute`) or as a running child with streamed output (`spawn`, `stdin_write`, `kill`); and
// `open` hands a web, mail or phone address to the desktop's default handler.
//
// A named command is a scope entry {name, cmd, args}:
// - cmd: the program, an absolute path or one that begins with a folder variable
//   ("$APPDATA/lib/tool/tool", "$RESOURCE/bin/helper"); never looked up on PATH;
// - args: the argument rule (fw/tool_rule.h); false or absent: the program takes no argument.
// The page's values must pass the rule, with every path inside what the calling window may
// reach for reading or writing, and a working folder only where the rule names one; anything
// else refuses the call before any process starts. Children run with this program's
// environment, except that PATH is the system's own folders (kToolSearchPath): the helpers a
// tool starts by name never come from a folder of the user's.
//
// Spawned children report through the event "shell://child/<channel>" (the channel the page
// chose), payload {channel, kind, data}: kind "stdout"/"stderr" with one piece of output (up to
// and including a line feed, else a carriage return; the rest at the end), "error" with a text
// (a piece that is not UTF-8), and last "terminated" with {code, signal, stopped}.
//
// Every run belongs to the window that started it: it ends when that window goes, and only
// that window may kill a spawned child or write to it. The option `runId` names a run for
// the program's cancel; `stopped` in execute's answer and in "terminated" is "time-limit" (the
// program ran past its time limit), "cancelled", or null (it ended by itself, or by `kill`).
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fw/call.h"
#include "fw/folders.h"
#include "fw/plugin.h"
#include "fw/result.h"
#include "fw/tool_arguments.h"

namespace fw {

class EventBus;
namespace process {
class Runner;
}

inline constexpr std::string_view kShellChildEventPrefix = "shell://child/";

// The search path of every tool run: the system's own program folders. Not /usr/local/bin:
// on Debian its group (staff) may write there, and no helper a tool needs lives there.
inline constexpr std::string_view kToolSearchPath = "/usr/bin:/bin";

// What a named command starts: the resolved program, its argument list (argv[1..]) and the
// checked working folder; the secret arguments apart, for an argument file (fw/argument_file.h).
struct ProgramCall {
  std::filesystem::path program;
  std::vector<std::string> args;
  std::optional<std::filesystem::path> cwd;
  std::vector<std::string> secrets;
  std::size_t secrets_at = 0;
  std::string argument_file;
};

// Looks `name` up among the named commands of `scope` and builds its argument list from the
// page's `values` (a JSON list of texts, or null for none) and working folder `cwd`; `decide`
// says where the calling window may reach. Error texts never hold a value.
Result<ProgramCall> build_program_call(const CommandScope& scope, std::string_view name,
                                       const nlohmann::json& values,
                                       const std::optional<std::string>& cwd,
                                       const Folders& folders, const ToolPathDecider& decide);

// The named command of `scope` whose program is `program` (links resolved on both sides).
std::optional<std::string> named_command_for(const CommandScope& scope,
                                             const std::filesystem::path& program,
                                             const Folders& folders);

// Whether `open` may hand `address` to the default handler: mailto:, tel:, http and https
// addresses only.
bool open_address_allowed(std::string_view address);

struct ShellSettings {
  // Hands an allowed address to the desktop's default handler and reports the outcome on the
  // main thread. Empty: GIO's default handler for the address's scheme.
  std::function<void(const std::string& address, std::function<void(Status)> done)> open_address;
};

class ShellPlugin : public Plugin {
 public:
  explicit ShellPlugin(ShellSettings settings = {});
  ~ShellPlugin() override;
  ShellPlugin(const ShellPlugin&) = delete;
  ShellPlugin& operator=(const ShellPlugin&) = delete;

  std::string_view name() const override { return "shell"; }
  Status setup(App& app) override;

  // Where the pages of a window may reach with tool arguments.
  using Reach = std::function<ToolPathDecider(const std::string& label)>;

  // The same commands without an application: children report on `events`, program paths
  // resolve against `folders`, `reach` decides paths (none: every path is refused), and
  // `runner` starts them (null: one of the plugin's own). Every command runs on the main thread.
  void attach(EventBus& events, Folders folders, Reach reach = {},
              process::Runner* runner = nullptr);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace fw
