// Readers of members and scope entries, shared by the parsers of the three source kinds.
#include "acl_read.h"

#include <algorithm>

#include "acl_checks.h"
#include "fw/tool_rule.h"

namespace ctxgen::acl {
namespace {}  // namespace

// The result names no value type, so it converts to whatever Result<T> the calling function
// returns.
std::unexpected<std::string> fault(const std::string& file, const std::string& key,
                                   const std::string& problem) {
  return std::unexpected(file + ": " + key + ": " + problem);
}

std::string in_quotes(const std::string& text) {
  return "\"" + text + "\"";
}

Result<void> only_members(const Json& object, std::initializer_list<std::string_view> known,
                          const std::string& file, const std::string& key) {
  // Both callers in this file establish that `object` is an object before they come here, so the
  // names seen are member names.
  for (const auto& [name, value] : object.items()) {
    if (std::find(known.begin(), known.end(), name) == known.end()) {
      // With an empty `key` the member stands alone, as for a file's top level; below
      // "commands.build" a stray "shell" is reported as "commands.build.shell".
      return fault(file, key.empty() ? name : key + "." + name, "unknown member");
    }
  }
  return {};
}

Result<std::string> text_member(const Json& object, const char* name, bool required,
                                const std::string& file, const std::string& key) {
  const auto found = object.find(name);
  const std::string at = key.empty() ? name : key + "." + name;
  if (found == object.end()) {
    if (required) return fault(file, at, "missing");
    // The caller cannot tell an absent optional member from one written as "". A member written as
    // null does count as present and fails the next check.
    return std::string();
  }
  if (!found->is_string()) return fault(file, at, "not a text");
  return found->get<std::string>();
}

Result<std::vector<std::string>> texts_member(const Json& object, const char* name, bool required,
                                              const std::string& file, const std::string& key) {
  const auto found = object.find(name);
  const std::string at = key.empty() ? name : key + "." + name;
  std::vector<std::string> texts;
  if (found == object.end()) {
    if (required) return fault(file, at, "missing");
    return texts;
  }
  if (!found->is_array()) return fault(file, at, "not a list of texts");
  for (std::size_t i = 0; i < found->size(); ++i) {
    if (!(*found)[i].is_string()) {
      // The index counts from 0, so a number in third place under "permissions" is reported as
      // "permissions[2]". The first bad element ends the reading and the texts gathered so far are
      // dropped.
      return fault(file, at + "[" + std::to_string(i) + "]", "not a text");
    }
    texts.push_back((*found)[i].get<std::string>());
  }
  return texts;
}

Result<Json> parse_pattern_entry(const Json& value, ScopeKind kind, const std::string& file,
                                 const std::string& key) {
  const char* member = kind == ScopeKind::Path ? "path" : "url";
  std::string pattern;
  if (value.is_string()) {
    pattern = value.get<std::string>();
  } else if (value.is_object()) {
    // The object form takes the one member that fits the kind: {"url": ...} in a group of kind
    // Path fails here as an unknown member, before the missing "path" would be noticed.
    if (auto only = only_members(value, {member}, file, key); !only) {
      return std::unexpected(only.error());
    }
    auto text = text_member(value, member, true, file, key);
    if (!text) return std::unexpected(text.error());
    pattern = *text;
  } else {
    return fault(file, key, std::string("not a text or an object with \"") + member + "\"");
  }
  auto problem =
      kind == ScopeKind::Path ? path_pattern_problem(pattern) : url_pattern_problem(pattern);
  if (problem) return fault(file, key, in_quotes(pattern) + " " + *problem);
  // Both spellings end in the same object, so "x" and {"path": "x"} compare equal when append_once
  // in acl_resolve.cpp drops duplicates.
  return Json{{member, pattern}};
}

Result<Json> parse_named_command(const std::string& name, const Json& body, const std::string& file,
                                 const std::string& key) {
  if (!body.is_object()) return fault(file, key, "not an object");
  if (auto only = only_members(body, {"cmd", "args"}, file, key); !only) {
    return std::unexpected(only.error());
  }
  auto cmd = text_member(body, "cmd", true, file, key);
  if (!cmd) return std::unexpected(cmd.error());
  if (auto problem = program_problem(*cmd)) {
    return fault(file, key + ".cmd", in_quotes(*cmd) + " " + *problem);
  }
  // Json is an ordered type that keeps insertion order: name and cmd go in here and args last, on
  // both paths below.
  Json entry{{"name", name}, {"cmd", *cmd}};
  const auto args = body.find("args");
  // Leaving "args" out and writing false give the same entry. A written true does not stop here;
  // it goes through the rule reader like an object or a list.
  if (args == body.end() || *args == Json(false)) {
    entry["args"] = false;
    return entry;
  }
  // Checked by the very reader the program uses; kept as written.
  if (auto rule = fw::parse_tool_rule(*args); !rule) return fault(file, key, rule.error());
  entry["args"] = *args;
  return entry;
}

}  // namespace ctxgen::acl
