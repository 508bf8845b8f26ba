// The argument rules of the program's named commands (native/config/scopes/shell.json, read
// as the program reads them) against arbitrary page values. The first byte picks the command,
// the rest is the list of values, separated by NUL bytes. A fixed folder stands for the places:
//   <base>/home/            where the window reads and writes
//   <base>/home/.secret/    hidden: never reached
//   <base>/home/lib/        the tool library: read, never written
//   <base>/outside/         reached by nothing
// Whatever the values, an accepted list may name no path outside the home folder, none in a
// hidden folder; a refusal is one of the checker's own sentences, never a value.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fw/path_scope.h"
#include "fw/tool_arguments.h"
#include "fw/tool_rule.h"
#include "sandbox.h"

namespace fs = std::filesystem;

namespace {

struct Command {
  std::string name;
  fw::ToolRule rule;
};

struct Fixture {
  fs::path base;
  std::vector<Command> commands;
  fw::ToolPathDecider decide;

  Fixture() : base(fuzz::run_sandbox("tool-arguments-fuzz")) {
    for (const char* folder : {"home/.secret", "home/lib/tool", "outside"}) {
      fs::create_directories(base / folder);
    }
    for (const char* file :
         {"home/a.png", "home/.secret/key", "home/lib/tool/tool", "outside/x.png", "home/[.]s"}) {
      std::ofstream(base / file) << "x";
    }
    std::ifstream config(FUZZ_SHELL_SCOPES);
    const auto document = nlohmann::json::parse(config);
    for (const auto& [name, body] : document.at("commands").items()) {
      auto rule = fw::parse_tool_rule(body.at("args"));
      if (!rule) std::abort();  // the build refuses such a configuration
      commands.push_back({name, std::move(*rule)});
    }
    const fw::PathScope::Variables variables = {{"B", base}};
    auto read = std::make_shared<fw::PathScope>(std::vector<std::string>{"$B/home/**"},
                                                std::vector<std::string>{}, variables);
    auto write = std::make_shared<fw::PathScope>(
        std::vector<std::string>{"$B/home/**"},
        std::vector<std::string>{"$B/home/lib", "$B/home/lib/**"}, variables);
    decide = [read, write](const fs::path& path, fw::PathAccess access) {
      return (access == fw::PathAccess::Read ? read : write)->check(path.native());
    };
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Fixture fixture;
  if (size == 0) return 0;
  const auto& command = fixture.commands[data[0] % fixture.commands.size()];
  std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  // "@" stands for the base folder, so seeds can name real places.
  std::string expanded;
  for (const char c : rest) {
    if (c == '@') {
      expanded += fixture.base.string();
    } else {
      expanded.push_back(c);
    }
  }
  std::vector<std::string> values;
  std::size_t start = 0;
  while (start <= expanded.size()) {
    const auto end = std::min(expanded.find('\0', start), expanded.size());
    values.push_back(expanded.substr(start, end - start));
    start = end + 1;
  }

  fw::ToolArgumentContext context;
  context.name = command.name;
  context.decide = fixture.decide;
  context.program = [&](const std::string& program) -> std::optional<fs::path> {
    if (!program.starts_with("$APPDATA/")) return std::nullopt;
    return fixture.base / "home" / program.substr(9);
  };
  if (command.rule.cwd) context.cwd = fixture.base / "home";
  auto built = fw::check_tool_arguments(command.rule, values, context);
  const std::string base = fixture.base.string();
  if (!built) {
    // "argument N of `name` " and one of the checker's own reasons: never a value.
    static const std::set<std::string, std::less<>> kReasons = {
        "does not match its rule",
        "has a rule that does not compile",
        "has wildcards that reach a hidden file",
        "holds a template",
        "is missing",
        "is not a plain file name",
        "is not an absolute path",
        "is not one it takes",
        "is not the program it takes",
        "names a place the window may not reach",
        "names a place the window may not read",
        "names a place the window may not write",
        "names no existing file",
        "names no existing folder",
        "names something that is not a file",
        "names something that is not a folder",
    };
    std::string_view text = built.error();
    if (!text.starts_with("argument ")) std::abort();
    text.remove_prefix(9);
    while (!text.empty() && text.front() >= '0' && text.front() <= '9') text.remove_prefix(1);
    const std::string middle = " of `" + command.name + "` ";
    if (!text.starts_with(middle) || !kReasons.contains(text.substr(middle.size()))) std::abort();
    return 0;
  }
  std::vector<std::string> all = built->args;
  all.insert(all.end(), built->secrets.begin(), built->secrets.end());
  for (const auto& arg : all) {
    const auto at = arg.find(base);
    if (at == std::string::npos) continue;
    const std::string_view place = std::string_view(arg).substr(at + base.size());
    if (place.starts_with("/outside") || place.find("/.secret") != std::string_view::npos) {
      std::abort();
    }
  }
  return 0;
}
