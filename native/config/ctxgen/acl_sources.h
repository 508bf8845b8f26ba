#pragma once
// The access-control sources of a configuration folder, read and checked value by value:
//
//   permissions/*.json   the permission catalogue: one manifest per command group
//   scopes/*.json        the application's named scope sets, per command group
//   capabilities/*.json  which windows get which permissions, with scope sets attached
//
// Every failure names the file and the key that holds the fault. References between files
// (a capability naming a permission, a set naming a member) are checked when they are resolved
// (acl_resolve.h).
#include <expected>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace ctxgen::acl {

using Json = nlohmann::ordered_json;
template <class T>
using Result = std::expected<T, std::string>;

// The form of a group's scope entries.
enum class ScopeKind {
  None,     // the group takes no scope
  Path,     // {"path": pattern}
  Url,      // {"url": pattern}
  Program,  // {"name", "cmd", "args"}: a named command
};

struct Permission {
  std::string identifier;
  std::string description;
  std::vector<std::string> allow;  // command names
  std::vector<std::string> deny;
  std::vector<Json> scope_allow;  // entries the permission carries itself
  std::vector<Json> scope_deny;
};

struct PermissionSet {
  std::string identifier;
  std::string description;
  // A member is an identifier of the same manifest, or "<manifest key>:<identifier>".
  std::vector<std::string> members;
};

// The key the gate reserves for the application's own commands; no manifest may use it.
inline constexpr std::string_view kReservedManifestKey = "__app-acl__";

struct Manifest {
  std::string key;    // "fs", "core:window", ...
  std::string group;  // the key without "core:": the group of its command keys
  std::string file;   // as named in messages: "permissions/fs.json"
  ScopeKind scope_kind = ScopeKind::None;
  std::vector<std::string> commands;
  // Generated and written permissions together. For each command C there is "allow-C" and
  // "deny-C" (with "_" written "-"); a written permission of the same identifier replaces the
  // generated one. For each base directory D of the manifest there are the scope permissions
  // "scope-D-index", "scope-D", "scope-D-recursive" and the sets "allow-D-meta[-recursive]",
  // "allow-D-read[-recursive]", "allow-D-write[-recursive]".
  std::map<std::string, Permission> permissions;
  std::map<std::string, PermissionSet> sets;
};

struct ScopeSets {
  std::string group;
  std::string file;
  std::map<std::string, std::vector<Json>> sets;  // name -> entries, nested sets expanded
};

struct PermissionRef {
  std::string manifest;    // "core:window"
  std::string identifier;  // "allow-close" or a set
  std::string scope;       // the attached scope set of the manifest's group, or empty
  std::string where;       // "capabilities/app.json: permissions[3] (fs:allow-exists)"
};

struct Capability {
  std::string identifier;
  std::string file;
  std::vector<std::string> windows;  // label globs, as written
  std::vector<PermissionRef> permissions;
};

struct Sources {
  std::map<std::string, Manifest> manifests;  // by key
  std::map<std::string, ScopeSets> scopes;    // by group
  std::vector<Capability> capabilities;       // in file-name order: the source order
};

// Reads one manifest. `file` names it in messages.
Result<Manifest> parse_manifest(const Json& json, const std::string& file);
// Reads the scope sets of one group; `kind` is the form of that group's entries.
Result<ScopeSets> parse_scope_sets(const Json& json, ScopeKind kind, const std::string& file);
Result<Capability> parse_capability(const Json& json, const std::string& file);

// Reads the three folders below `config_dir` (each *.json file, in byte order of file names).
Result<Sources> load_sources(const std::filesystem::path& config_dir);

}  // namespace ctxgen::acl
