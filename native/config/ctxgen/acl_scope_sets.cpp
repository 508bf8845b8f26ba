// The application's named scope sets of one command group, nested sets expanded.
#include <glib.h>

#include <algorithm>
#include <map>

#include "acl_read.h"
#include "acl_sources.h"

namespace ctxgen::acl {
namespace {

// Set names appear in the dump and in capabilities; "@", "," and the like would be ambiguous.
bool is_set_name(std::string_view name) {
  // An empty name would make "@" alone a reference to a set.
  if (name.empty()) return false;
  for (const char c : name) {
    // The GLib tests look at ASCII only and ignore the locale, so an accented letter is refused on
    // every machine.
    if (!g_ascii_islower(c) && !g_ascii_isdigit(c) && c != '-' && c != '_') return false;
  }
  return true;
}

// Expands the set `name` of a scope file: "@other" includes another set of the same file.
Result<std::vector<Json>> expand_scope_set(const std::string& name, const Json& sets,
                                           const std::map<std::string, Json>& commands,
                                           ScopeKind kind, const std::string& file,
                                           std::vector<std::string>& trail) {
  // Checked before the name is pushed, so the last name on the trail is the set that holds the
  // reference. If a includes b and b includes a, the message is about "sets.a" and says it
  // includes itself through @b.
  if (std::find(trail.begin(), trail.end(), name) != trail.end()) {
    return fault(file, "sets." + name, "includes itself through @" + trail.back());
  }
  trail.push_back(name);
  // The name is known to exist: it comes either from walking `sets` or from a reference that was
  // looked up just before the call.
  const auto& list = sets.at(name);
  const std::string key = "sets." + name;
  if (!list.is_array()) return fault(file, key, "not a list");
  std::vector<Json> entries;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string at = key + "[" + std::to_string(i) + "]";
    // Within a set an entry must be a text, so the object form that parse_pattern_entry also
    // accepts does not get through here.
    if (!list[i].is_string()) return fault(file, at, "not a text");
    const auto item = list[i].get<std::string>();
    // Tested before the kind, so "@" means inclusion in groups of every kind.
    if (item.starts_with('@')) {
      const auto other = item.substr(1);
      if (!sets.contains(other)) return fault(file, at, "no set named " + in_quotes(other));
      auto nested = expand_scope_set(other, sets, commands, kind, file, trail);
      if (!nested) return std::unexpected(nested.error());
      // Included entries take the place of the reference: with b = [p, q], the list [x, @b, y]
      // becomes x, p, q, y. Duplicates stay.
      entries.insert(entries.end(), nested->begin(), nested->end());
    } else if (kind == ScopeKind::Program) {
      const auto command = commands.find(item);
      if (command == commands.end()) return fault(file, at, "no named command " + in_quotes(item));
      // Copies the finished entry, so the same command may be named in several sets.
      entries.push_back(command->second);
    } else {
      auto entry = parse_pattern_entry(list[i], kind, file, at);
      if (!entry) return std::unexpected(entry.error());
      entries.push_back(std::move(*entry));
    }
  }
  // Takes the name off again so that two members of one set may both lead to the same third set.
  trail.pop_back();
  return entries;
}

}  // namespace

Result<ScopeSets> parse_scope_sets(const Json& json, ScopeKind kind, const std::string& file) {
  if (!json.is_object()) return std::unexpected(file + ": not a JSON object");
  if (auto only = only_members(json, {"plugin", "description", "commands", "sets"}, file, "");
      !only) {
    return std::unexpected(only.error());
  }
  ScopeSets scopes;
  scopes.file = file;
  auto group = text_member(json, "plugin", true, file, "");
  if (!group) return std::unexpected(group.error());
  scopes.group = *group;
  // Comes after "plugin" has been read, so a file without that member is told so. The caller also
  // passes None when no manifest has the group, and such a file ends here too.
  if (kind == ScopeKind::None) {
    return fault(file, "plugin", in_quotes(*group) + " takes no scope entries");
  }

  // Has to be filled before the sets are expanded, since items of a program group are looked up in
  // it by name.
  std::map<std::string, Json> commands;
  if (const auto named = json.find("commands"); named != json.end()) {
    if (kind != ScopeKind::Program) return fault(file, "commands", "only a shell group has them");
    if (!named->is_object()) return fault(file, "commands", "not an object");
    for (const auto& [name, body] : named->items()) {
      // A command called "@x" could never be named in a set, because the item would be read as an
      // inclusion.
      if (name.empty() || name.starts_with('@')) {
        return fault(file, "commands." + name, "not a usable name");
      }
      auto entry = parse_named_command(name, body, file, "commands." + name);
      if (!entry) return std::unexpected(entry.error());
      commands[name] = std::move(*entry);
    }
  }
  const auto sets = json.find("sets");
  if (sets == json.end() || !sets->is_object())
    return fault(file, "sets", "missing or not an object");
  for (const auto& [name, list] : sets->items()) {
    if (!is_set_name(name)) {
      return fault(file, "sets." + name, "a set name takes only a-z, 0-9, \"-\" and \"_\"");
    }
    // Starts empty for each set. A set that others include is expanded once more on its own
    // account, so each entry of scopes.sets is complete and needs no further lookup.
    std::vector<std::string> trail;
    auto entries = expand_scope_set(name, *sets, commands, kind, file, trail);
    if (!entries) return std::unexpected(entries.error());
    scopes.sets[name] = std::move(*entries);
  }
  return scopes;
}

}  // namespace ctxgen::acl
