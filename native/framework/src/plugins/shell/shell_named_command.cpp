// Turns a page's request to run a named command into a program and its argument list, or a
// refusal. Nothing here starts a process, so a refusal can never leave one behind.
#include <fmt/format.h>
#include <glib.h>

#include <map>

#include "fw/path_scope.h"
#include "fw/plugins/shell_plugin.h"
#include "fw/tool_rule.h"

namespace fw {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Returns the first entry with this name, skipping malformed ones. The pointer refers into
// `entries` and is valid only while that list is unchanged.
const json* find_named(const std::vector<json>& entries, std::string_view name) {
  for (const auto& entry : entries) {
    if (!entry.is_object()) continue;
    auto found = entry.find("name");
    if (found != entry.end() && found->is_string() &&
        found->get_ref<const std::string&>() == name) {
      return &entry;
    }
  }
  return nullptr;
}

// The folder variables a program path may begin with.
std::map<std::string, fs::path, std::less<>> variables_of(const Folders& folders) {
  return {{"APPDATA", folders.app_data},   {"APPCONFIG", folders.app_config},
          {"APPCACHE", folders.app_cache}, {"APPLOG", folders.app_log},
          {"DATA", folders.data},          {"HOME", folders.home},
          {"RESOURCE", folders.resource},  {"TEMP", folders.temp}};
}

// "$APPDATA/lib/x" -> <app data>/lib/x; an absolute path stays. Anything else would depend on
// the working folder or PATH, which a page can influence, so it is a configuration error.
Result<fs::path> resolve_program(std::string_view name, const std::string& cmd,
                                 const Folders& folders) {
  if (cmd.starts_with('$')) {
    const auto slash = cmd.find('/');
    // For "$HOME/bin/x" the slash is at 5, so 4 characters from index 1 give "HOME". Without a
    // slash the whole rest is the variable.
    const auto variable =
        std::string_view(cmd).substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    const auto known = variables_of(folders);
    auto folder = known.find(variable);
    // An empty folder counts as unknown, because joining to it would give a path relative to the
    // working folder.
    if (folder == known.end() || folder->second.empty()) {
      return fail(
          fmt::format("the program of `{}` names an unknown folder variable ${}", name, variable));
    }
    if (slash == std::string::npos) return folder->second;
    return folder->second / cmd.substr(slash + 1);
  }
  fs::path program(cmd);
  if (!program.is_absolute()) {
    return fail(fmt::format("the program of `{}` is not an absolute path", name));
  }
  return program;
}

// A deny entry wins over an allow entry of the same name, and a denied name looks the same to the
// caller as one that was never listed.
const json* entry_for(const CommandScope& scope, std::string_view name) {
  const json* entry = find_named(scope.allow, name);
  if (entry == nullptr || find_named(scope.deny, name) != nullptr) return nullptr;
  return entry;
}

}  // namespace

// Checks in order: the shape of the arguments, the name against the scope, the program path, the
// argument rule, the working folder, and last the arguments under that rule. The first failure
// returns at once, so a ProgramCall comes back only when all of them have passed.
Result<ProgramCall> build_program_call(const CommandScope& scope, std::string_view name,
                                       const json& values, const std::optional<std::string>& cwd,
                                       const Folders& folders, const ToolPathDecider& decide) {
  std::vector<std::string> given;
  if (!values.is_null()) {
    if (!values.is_array()) return fail("invalid args `args`: expected a list of texts");
    for (const auto& value : values) {
      if (!value.is_string()) return fail("invalid args `args`: every argument must be a text");
      given.push_back(value.get<std::string>());
    }
  }

  const json* entry = entry_for(scope, name);
  if (entry == nullptr) {
    return fail(fmt::format("program not allowed on the configured scope: {}", name));
  }
  auto cmd = entry->find("cmd");
  if (cmd == entry->end() || !cmd->is_string()) {
    return fail(fmt::format("the named command `{}` names no program", name));
  }
  ProgramCall call;
  call.program = FW_TRY(resolve_program(name, cmd->get<std::string>(), folders));

  // No rule, or false: the program takes no arguments at all.
  ToolRule rule;
  // A missing, null or false "args" leaves the default rule in place. Anything else must parse; a
  // bad rule is refused rather than treated as absent.
  if (auto written = entry->find("args");
      written != entry->end() && !written->is_null() && *written != json(false)) {
    auto parsed = parse_tool_rule(*written);
    if (!parsed) {
      return fail(fmt::format("the named command `{}` has an invalid argument rule", name));
    }
    rule = std::move(*parsed);
  }
  ToolArgumentContext context;
  context.name = std::string(name);
  context.decide = decide;
  // Lets the checks resolve a program text in the same way as the command's own. It holds
  // `folders` by reference and `name` as a view, so the context must not be kept beyond this call.
  context.program = [&folders, name](const std::string& program) -> std::optional<fs::path> {
    auto resolved = resolve_program(name, program, folders);
    if (!resolved) return std::nullopt;
    return *resolved;
  };
  if (cwd) {
    // The folder is checked before the arguments, so that their check already has the accepted
    // folder in its context.
    call.cwd = FW_TRY(check_tool_cwd(rule, *cwd, context));
    context.cwd = call.cwd;
  }
  auto checked = FW_TRY(check_tool_arguments(rule, given, context));
  call.args = std::move(checked.args);
  call.secrets = std::move(checked.secrets);
  call.secrets_at = checked.secrets_at;
  call.argument_file = std::move(checked.argument_file);
  return call;
}

// The reverse lookup: finds the name under which a program path is allowed. Both paths go through
// the same resolution before they are compared, so different spellings of one file can match.
std::optional<std::string> named_command_for(const CommandScope& scope, const fs::path& program,
                                             const Folders& folders) {
  const auto wanted = resolve_existing_prefix(program);
  if (!wanted) return std::nullopt;
  for (const auto& entry : scope.allow) {
    if (!entry.is_object()) continue;
    const auto name = entry.find("name");
    const auto cmd = entry.find("cmd");
    if (name == entry.end() || !name->is_string() || cmd == entry.end() || !cmd->is_string()) {
      continue;
    }
    const auto& text = name->get_ref<const std::string&>();
    // A denied name is passed over, and the search goes on, since another allowed entry may lead
    // to the same program.
    if (entry_for(scope, text) == nullptr) continue;
    auto path = resolve_program(text, cmd->get<std::string>(), folders);
    // An entry whose program cannot be resolved is skipped here, so one bad entry does not hide
    // the others.
    if (!path) continue;
    if (auto real = resolve_existing_prefix(*path); real && *real == *wanted) return text;
  }
  return std::nullopt;
}

bool open_address_allowed(std::string_view address) {
  // Compiled once, on the first call, and kept for the life of the program.
  static GRegex* const pattern =
      g_regex_new(R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)",
                  static_cast<GRegexCompileFlags>(0), static_cast<GRegexMatchFlags>(0), nullptr);
  // The length is passed along because a string_view need not end in a null character.
  return g_regex_match_full(pattern, address.data(), static_cast<gssize>(address.size()), 0,
                            static_cast<GRegexMatchFlags>(0), nullptr, nullptr) != FALSE;
}

}  // namespace fw
