#pragma once
// Resolves the capabilities through the permission catalogue into the tables the command gate
// reads: which windows may call each command key ("plugin:<group>|<command>"), the numbered
// command scopes those grants carry, and each group's global scope.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "acl_sources.h"

namespace ctxgen::acl {

// One grant under a command key: one per capability and permission that names the command.
// Every grant is local (pages served by the application); none names webviews.
struct Grant {
  std::vector<std::string> windows;  // label patterns, sorted, without duplicates
  std::optional<std::size_t> scope;  // number of a command scope, from 1
};

struct CommandScope {
  std::size_t number = 0;
  std::string group;       // whose entries these are: "fs", "http", "shell"
  std::string name;        // the attached scope set, or the permission that carries the entries
  std::string capability;  // the capability that attached it
  std::vector<Json> allow;
  std::vector<Json> deny;
};

struct GlobalScope {
  std::vector<Json> allow;  // in source order, each entry once
  std::vector<Json> deny;
};

struct Tables {
  std::map<std::string, std::vector<Grant>> allowed;  // by command key, byte order
  std::map<std::string, std::vector<Grant>> denied;
  std::vector<CommandScope> scopes;           // scopes[n - 1] has number n
  std::map<std::string, GlobalScope> global;  // by group
};

// Scopes are numbered in source order: capabilities by file name, then permissions as listed.
// A scope attached to a permission that allows no command (such as a folder grant) goes to
// the group's global scope instead. Fails, naming file and key, for a reference to a missing
// manifest, permission, set or scope set, for a cycle of sets, and for a scope attached to a
// set that spans several groups.
Result<Tables> resolve(const Sources& sources);

}  // namespace ctxgen::acl
