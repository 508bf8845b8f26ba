// Turns a page's request to run a named command into a program and its argument list, or a
// refusal. Nothing here starts a process, so a refusal can never leave one behind.
#include <fmt/format.h>
#include <glib.h>

#include <map>

#include "fw/gobject.h"
#include "fw/plugins/shell_plugin.h"

namespace fw {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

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
    const auto variable =
        std::string_view(cmd).substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    const auto known = variables_of(folders);
    auto folder = known.find(variable);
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

Result<bool> validator_accepts(const std::string& pattern, const std::string& value) {
  // Every validator, `raw` or not, must match the whole value: a match anywhere would let
  // "png" pass "x.png --anything". Anchored at both ends of the value: "$" alone would also
  // accept a value that only ends in a line feed after the matching part.
  const std::string source = "\\A(?:" + pattern + ")\\z";
  GError* raw_error = nullptr;
  const GRegexPtr regex(
      g_regex_new(source.c_str(), G_REGEX_OPTIMIZE, static_cast<GRegexMatchFlags>(0), &raw_error));
  const GErrorPtr error(raw_error);
  if (!regex) return fail(error ? error->message : "invalid expression");
  GMatchInfo* raw_info = nullptr;
  const bool matched =
      g_regex_match_full(regex.get(), value.data(), static_cast<gssize>(value.size()), 0,
                         static_cast<GRegexMatchFlags>(0), &raw_info, nullptr);
  const GMatchInfoPtr info(raw_info);
  return matched != FALSE;
}

}  // namespace

Result<ProgramCall> build_program_call(const CommandScope& scope, std::string_view name,
                                       const json& values, const Folders& folders) {
  std::vector<std::string> given;
  if (!values.is_null()) {
    if (!values.is_array()) return fail("invalid args `args`: expected a list of texts");
    for (const auto& value : values) {
      if (!value.is_string()) return fail("invalid args `args`: every argument must be a text");
      given.push_back(value.get<std::string>());
    }
  }

  const std::string refused = fmt::format("program not allowed on the configured scope: {}", name);
  const json* entry = find_named(scope.allow, name);
  if (entry == nullptr || find_named(scope.deny, name) != nullptr) return fail(refused);

  auto cmd = entry->find("cmd");
  if (cmd == entry->end() || !cmd->is_string()) {
    return fail(fmt::format("the named command `{}` names no program", name));
  }
  auto program = resolve_program(name, cmd->get<std::string>(), folders);
  if (!program) return fail(program.error());

  ProgramCall call{std::move(*program), {}};
  auto rule = entry->find("args");
  if (rule == entry->end() || rule->is_null() || (rule->is_boolean() && !rule->get<bool>())) {
    return call;
  }
  if (rule->is_boolean()) {
    call.args = std::move(given);
    return call;
  }
  if (!rule->is_array()) {
    return fail(fmt::format("the named command `{}` has an invalid argument rule", name));
  }
  for (std::size_t index = 0; index < rule->size(); ++index) {
    const auto& position = (*rule)[index];
    if (position.is_string()) {
      call.args.push_back(position.get<std::string>());
      continue;
    }
    auto validator = position.is_object() ? position.find("validator") : position.end();
    if (!position.is_object() || validator == position.end() || !validator->is_string()) {
      return fail(fmt::format("the named command `{}` has an invalid argument rule", name));
    }
    if (index >= given.size()) {
      return fail(fmt::format("argument {} of `{}` is missing", index, name));
    }
    auto accepted = validator_accepts(validator->get<std::string>(), given[index]);
    if (!accepted) {
      return fail(fmt::format("the validator of argument {} of `{}` is invalid: {}", index, name,
                              accepted.error()));
    }
    if (!*accepted) {
      return fail(fmt::format("argument {} of `{}` does not match its validator", index, name));
    }
    call.args.push_back(given[index]);
  }
  return call;
}

bool open_address_allowed(std::string_view address) {
  static GRegex* const pattern =
      g_regex_new(R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)",
                  static_cast<GRegexCompileFlags>(0), static_cast<GRegexMatchFlags>(0), nullptr);
  return g_regex_match_full(pattern, address.data(), static_cast<gssize>(address.size()), 0,
                            static_cast<GRegexMatchFlags>(0), nullptr, nullptr) != FALSE;
}

}  // namespace fw
