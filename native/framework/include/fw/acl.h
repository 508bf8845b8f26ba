#pragma once
// The resolved access-control tables: which windows may call each plugin command
// ("plugin:<group>|<command>") and the scopes those grants hand to the command. Produced when
// the program is built, parsed once at start and only read afterwards, from any thread.
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fw/call.h"
#include "fw/installation_settings.h"
#include "fw/result.h"

namespace fw {

struct AclGrant {
  bool local = true;                  // pages the application serves itself; nothing else
  std::vector<std::string> windows;   // glob patterns over window labels
  std::vector<std::string> webviews;  // glob patterns over webview labels
  std::optional<std::size_t> scope;   // number of a command scope, from 1
};

struct AclScope {
  std::string group;  // the command group whose entries these are
  std::string name;   // as the sources name it, for messages and reviews
  CommandScope entries;
};

struct AclTables {
  std::map<std::string, std::vector<AclGrant>, std::less<>> allowed;  // by command key
  std::map<std::string, std::vector<AclGrant>, std::less<>> denied;
  std::vector<AclScope> scopes;                             // scopes[n - 1] is scope n
  std::map<std::string, CommandScope, std::less<>> global;  // by command group
};

// Parses the generated document:
//   {"allowed": {key: [grant]}, "denied": {key: [grant]},
//    "scopes": [{"number", "group", "name", "allow", "deny", ...}],
//    "global": {group: {"allow", "deny"}}}
// with grant = {"local": bool, "windows": [...], "webviews": [...], "scope": n or null}.
// An address entry {"url": "{origin:<setting>}/path"} gets the origin of that installation
// setting. When the setting is absent, or no http(s) address, the entry is left out (the
// service is off in this installation, so no address matches it), with one warning that names
// the setting and never its value. A document of any other shape is an error.
Result<AclTables> parse_acl_tables(std::string_view document, const InstallationSettings& settings);

}  // namespace fw
