// The permission catalogue: one manifest per command group, with the generated permission
// pairs and base-directory scope permissions.
#include <glib.h>

#include <algorithm>
#include <set>

#include "acl_checks.h"
#include "acl_read.h"
#include "acl_sources.h"

namespace ctxgen::acl {
namespace {

// Turns "read_text_file" into "read-text-file". Command names cannot hold "-", so two different
// commands never get the same suffix.
std::string permission_suffix(std::string_view command) {
  std::string suffix(command);
  std::replace(suffix.begin(), suffix.end(), '_', '-');
  return suffix;
}

Result<ScopeKind> parse_scope_kind(const Json& manifest, const std::string& file) {
  auto kind = text_member(manifest, "scopeKind", false, file, "");
  if (!kind) return std::unexpected(kind.error());
  // Empty text means that the group takes no scope entries; other unknown words are refused below.
  if (kind->empty()) return ScopeKind::None;
  if (*kind == "path") return ScopeKind::Path;
  if (*kind == "url") return ScopeKind::Url;
  if (*kind == "program") return ScopeKind::Program;
  return fault(file, "scopeKind", in_quotes(*kind) + " is none of path, url, program");
}

// Reads the scope entries a permission carries itself. Only path and url groups get as far as the
// entries; for the other kinds even an empty list is a fault.
Result<std::vector<Json>> parse_carried_entries(const Json& list, ScopeKind kind,
                                                const std::string& file, const std::string& key) {
  if (!list.is_array()) return fault(file, key, "not a list");
  if (kind == ScopeKind::None) return fault(file, key, "this group takes no scope entries");
  if (kind == ScopeKind::Program) {
    return fault(file, key, "named commands belong to the scope sets, not the catalogue");
  }
  std::vector<Json> entries;
  for (std::size_t i = 0; i < list.size(); ++i) {
    auto entry = parse_pattern_entry(list[i], kind, file, key + "[" + std::to_string(i) + "]");
    if (!entry) return std::unexpected(entry.error());
    entries.push_back(std::move(*entry));
  }
  return entries;
}

// Checks names against manifest.commands and entries against manifest.scope_kind, so the caller
// must have filled both before. The key is the permission's place in the file, such as
// "permissions[3]", and begins the key of each message.
Result<Permission> parse_permission(const Json& json, const Manifest& manifest,
                                    const std::string& key) {
  const auto& file = manifest.file;
  if (!json.is_object()) return fault(file, key, "not an object");
  if (auto only = only_members(json, {"identifier", "description", "commands", "scope"}, file, key);
      !only) {
    return std::unexpected(only.error());
  }
  Permission permission;
  auto identifier = text_member(json, "identifier", true, file, key);
  if (!identifier) return std::unexpected(identifier.error());
  permission.identifier = *identifier;
  auto description = text_member(json, "description", false, file, key);
  if (!description) return std::unexpected(description.error());
  permission.description = *description;

  // Both "commands" and "scope" may be missing; their lists then stay empty, so a permission can
  // consist of scope entries alone.
  if (const auto commands = json.find("commands"); commands != json.end()) {
    const std::string at = key + ".commands";
    if (!commands->is_object()) return fault(file, at, "not an object");
    if (auto only = only_members(*commands, {"allow", "deny"}, file, at); !only) {
      return std::unexpected(only.error());
    }
    for (const char* which : {"allow", "deny"}) {
      auto names = texts_member(*commands, which, false, file, at);
      if (!names) return std::unexpected(names.error());
      for (const auto& name : *names) {
        // A permission can name only commands its own manifest lists, so a misspelt name is found
        // here and does not become a rule that matches nothing.
        if (std::find(manifest.commands.begin(), manifest.commands.end(), name) ==
            manifest.commands.end()) {
          return fault(file, at + "." + which, in_quotes(name) + " is no command of this manifest");
        }
      }
      (std::string_view(which) == "allow" ? permission.allow : permission.deny) = *names;
    }
  }
  if (const auto scope = json.find("scope"); scope != json.end()) {
    const std::string at = key + ".scope";
    if (!scope->is_object()) return fault(file, at, "not an object");
    if (auto only = only_members(*scope, {"allow", "deny"}, file, at); !only) {
      return std::unexpected(only.error());
    }
    for (const char* which : {"allow", "deny"}) {
      if (const auto list = scope->find(which); list != scope->end()) {
        auto entries = parse_carried_entries(*list, manifest.scope_kind, file, at + "." + which);
        if (!entries) return std::unexpected(entries.error());
        (std::string_view(which) == "allow" ? permission.scope_allow : permission.scope_deny) =
            std::move(*entries);
      }
    }
  }
  return permission;
}

// The scope permissions and sets of one base directory, over its folder variables.
void add_base_directory(Manifest& manifest, const std::string& name,
                        const std::vector<std::string>& variables) {
  auto add_scope = [&](const std::string& identifier, const char* suffix, const char* description) {
    Permission permission;
    permission.identifier = identifier;
    permission.description = description + (" " + name);
    for (const auto& variable : variables) {
      permission.scope_allow.push_back(Json{{"path", variable}});
      if (*suffix) permission.scope_allow.push_back(Json{{"path", variable + suffix}});
    }
    manifest.permissions[identifier] = std::move(permission);
  };
  add_scope("scope-" + name + "-index", "", "The folder itself:");
  add_scope("scope-" + name, "/*", "The folder and its direct entries:");
  add_scope("scope-" + name + "-recursive", "/**", "The folder and everything below it:");

  // Each set joins an operation with a scope: for the name "home", "allow-home-read" holds
  // "read-all" and "scope-home". The generated permissions and sets begin with "allow-", "deny-"
  // or "scope-", so "read-meta", "read-all" and "write-all" have to come from the manifest's own
  // written permissions or sets.
  auto set = [&](const std::string& identifier, const char* operation, const std::string& scope) {
    manifest.sets[identifier] =
        PermissionSet{identifier, std::string(operation) + " in " + name, {operation, scope}};
  };
  set("allow-" + name + "-meta", "read-meta", "scope-" + name + "-index");
  set("allow-" + name + "-meta-recursive", "read-meta", "scope-" + name + "-recursive");
  set("allow-" + name + "-read", "read-all", "scope-" + name);
  set("allow-" + name + "-read-recursive", "read-all", "scope-" + name + "-recursive");
  set("allow-" + name + "-write", "write-all", "scope-" + name);
  set("allow-" + name + "-write-recursive", "write-all", "scope-" + name + "-recursive");
}

Result<void> parse_base_directories(const Json& json, Manifest& manifest) {
  const auto& file = manifest.file;
  if (!json.is_object()) return fault(file, "baseDirectories", "not an object");
  if (manifest.scope_kind != ScopeKind::Path) {
    return fault(file, "baseDirectories", "only a group of path scopes has base directories");
  }
  for (const auto& [name, list] : json.items()) {
    const std::string key = "baseDirectories." + name;
    // The name becomes the middle of generated identifiers. As it cannot hold "-", a folder called
    // "home-index" is impossible, whose "scope-home-index" would clash with the index scope of
    // "home".
    if (auto problem = command_name_problem(name)) return fault(file, key, "name " + *problem);
    if (!list.is_array() || list.empty()) return fault(file, key, "not a list of variables");
    std::vector<std::string> variables;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string at = key + "[" + std::to_string(i) + "]";
      if (!list[i].is_string()) return fault(file, at, "not a text");
      const auto variable = list[i].get<std::string>();
      // The test for "$" comes first, so substr(1) is in range even for an empty text. The whole
      // rest must be a variable: "$HOME" passes, "$HOME/docs" does not.
      if (!variable.starts_with('$') || !is_folder_variable(std::string_view(variable).substr(1))) {
        return fault(file, at, in_quotes(variable) + " is no known folder variable");
      }
      variables.push_back(variable);
    }
    add_base_directory(manifest, name, variables);
  }
  return {};
}

}  // namespace

// Works in stages that build on each other: key and scope kind, commands with their generated
// pairs, base directories, written permissions, then sets. Written permissions need the commands
// and the scope kind, and sets need all names that came before. The first fault ends the parse and
// no partial manifest is returned.
Result<Manifest> parse_manifest(const Json& json, const std::string& file) {
  if (!json.is_object()) return std::unexpected(file + ": not a JSON object");
  if (auto only = only_members(
          json,
          {"key", "description", "scopeKind", "commands", "permissions", "baseDirectories", "sets"},
          file, "");
      !only) {
    return std::unexpected(only.error());
  }
  Manifest manifest;
  manifest.file = file;
  auto key = text_member(json, "key", true, file, "");
  if (!key) return std::unexpected(key.error());
  if (key->empty() || *key == kReservedManifestKey) {
    return fault(file, "key", in_quotes(*key) + " cannot name a manifest");
  }
  for (const char c : *key) {
    // Colons are allowed within a key, which is why a capability splits its references at the last
    // one.
    if (!g_ascii_islower(c) && !g_ascii_isdigit(c) && c != '-' && c != ':' && c != '_') {
      return fault(file, "key", in_quotes(*key) + " holds \"" + std::string(1, c) + "\"");
    }
  }
  manifest.key = *key;
  // The group drops the 5 characters of "core:", so "core:window" has the group "window"; a key
  // without that prefix is its own group.
  manifest.group = key->starts_with("core:") ? key->substr(5) : *key;
  auto kind = parse_scope_kind(json, file);
  if (!kind) return std::unexpected(kind.error());
  manifest.scope_kind = *kind;

  auto commands = texts_member(json, "commands", true, file, "");
  if (!commands) return std::unexpected(commands.error());
  std::set<std::string> seen;
  for (std::size_t i = 0; i < commands->size(); ++i) {
    const auto& name = (*commands)[i];
    const std::string at = "commands[" + std::to_string(i) + "]";
    if (auto problem = command_name_problem(name))
      return fault(file, at, in_quotes(name) + " " + *problem);
    // insert reports whether the name was new, so the second of two equal names is the one the
    // message points at.
    if (!seen.insert(name).second) return fault(file, at, in_quotes(name) + " is listed twice");
  }
  manifest.commands = *commands;
  for (const auto& name : manifest.commands) {
    const auto suffix = permission_suffix(name);
    // Each command gets two permissions: "read_text_file" yields "allow-read-text-file" and
    // "deny-read-text-file". The identifier uses dashes, but the command lists keep the name with
    // its underscores.
    manifest.permissions["allow-" + suffix] =
        Permission{"allow-" + suffix, "Allows the " + name + " command.", {name}, {}, {}, {}};
    manifest.permissions["deny-" + suffix] =
        Permission{"deny-" + suffix, "Denies the " + name + " command.", {}, {name}, {}, {}};
  }

  // Runs before the written permissions are stored, so a written one can take the place of a
  // generated scope permission.
  if (const auto bases = json.find("baseDirectories"); bases != json.end()) {
    if (auto added = parse_base_directories(*bases, manifest); !added) {
      return std::unexpected(added.error());
    }
  }
  if (const auto written = json.find("permissions"); written != json.end()) {
    if (!written->is_array()) return fault(file, "permissions", "not a list");
    std::set<std::string> identifiers;
    for (std::size_t i = 0; i < written->size(); ++i) {
      const std::string at = "permissions[" + std::to_string(i) + "]";
      auto permission = parse_permission((*written)[i], manifest, at);
      if (!permission) return std::unexpected(permission.error());
      // The set holds written identifiers only. Two written permissions with one name are a fault,
      // while a written one named like a generated one, say "allow-read-text-file", replaces it in
      // the map.
      if (!identifiers.insert(permission->identifier).second) {
        return fault(file, at, in_quotes(permission->identifier) + " is written twice");
      }
      manifest.permissions[permission->identifier] = std::move(*permission);
    }
  }

  if (const auto sets = json.find("sets"); sets != json.end()) {
    if (!sets->is_array()) return fault(file, "sets", "not a list");
    // Keeps the written sets in file order, so the index in a later message matches the source;
    // manifest.sets also holds the generated ones.
    std::vector<PermissionSet> written_sets;
    for (std::size_t i = 0; i < sets->size(); ++i) {
      const auto& entry = (*sets)[i];
      const std::string at = "sets[" + std::to_string(i) + "]";
      if (!entry.is_object()) return fault(file, at, "not an object");
      if (auto only = only_members(entry, {"identifier", "description", "permissions"}, file, at);
          !only) {
        return std::unexpected(only.error());
      }
      PermissionSet set;
      auto identifier = text_member(entry, "identifier", true, file, at);
      if (!identifier) return std::unexpected(identifier.error());
      set.identifier = *identifier;
      auto description = text_member(entry, "description", false, file, at);
      if (!description) return std::unexpected(description.error());
      set.description = *description;
      auto members = texts_member(entry, "permissions", true, file, at);
      if (!members) return std::unexpected(members.error());
      set.members = *members;
      // Members are looked up by bare name in both maps, so a name may stand for one thing only.
      // Unlike a written permission, a set cannot replace a generated entry.
      if (manifest.permissions.contains(set.identifier) || manifest.sets.contains(set.identifier)) {
        return fault(file, at, in_quotes(set.identifier) + " already names a permission or set");
      }
      // The map gets a copy before the set is moved into the list; in the other order it would
      // store a set already moved from.
      manifest.sets[set.identifier] = set;
      written_sets.push_back(std::move(set));
    }
    // Members of this manifest are checked here, once every set is known; members of other
    // manifests when the catalogue is resolved.
    for (std::size_t i = 0; i < written_sets.size(); ++i) {
      const auto& members = written_sets[i].members;
      for (std::size_t m = 0; m < members.size(); ++m) {
        const auto& member = members[m];
        // A colon marks a member qualified with another manifest's key, such as
        // "core:window:allow-close".
        if (member.find(':') != std::string::npos) continue;
        // As all sets are stored by now, a set may name one written further down the file.
        if (!manifest.permissions.contains(member) && !manifest.sets.contains(member)) {
          return fault(file,
                       "sets[" + std::to_string(i) + "].permissions[" + std::to_string(m) + "]",
                       in_quotes(member) + " is no permission or set of this manifest");
        }
      }
    }
  }
  return manifest;
}

}  // namespace ctxgen::acl
