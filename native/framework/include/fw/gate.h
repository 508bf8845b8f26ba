#pragma once
// The command gate: decides every plugin command a page calls against the access-control
// tables before any plugin sees it, and hands the command the scopes of the grants that let it
// through. Commands whose name does not begin with "plugin:" are the program's own and never
// come here.
#include <memory>
#include <string>
#include <string_view>

#include "fw/acl.h"
#include "fw/call.h"
#include "fw/result.h"

namespace fw {

// The text a page receives for every refused command: "Command <key> not allowed by ACL".
std::string acl_refusal(std::string_view key);

class Gate {
 public:
  Gate() = default;  // no tables: every plugin command is refused
  explicit Gate(std::shared_ptr<const AclTables> tables) : tables_(std::move(tables)) {}

  // Decides the command `key` ("plugin:fs|exists", exactly as the page sent it) for a page in
  // the window `window_label`, served by the application itself when `local`:
  // 1. a matching grant of the denied table refuses;
  // 2. the allowed table's grants for the key are kept when they are local grants, the page
  //    is local, and a window pattern matches the label (or a webview pattern does: every
  //    window holds one webview of the same label);
  // 3. no grant left refuses; otherwise the answer is the union of the kept grants' command
  //    scopes (each scope once) followed by the global scope of the key's group.
  // A refusal's error is acl_refusal(key). Safe from any thread: the tables never change.
  Result<CommandScope> decide(std::string_view key, std::string_view window_label,
                              bool local) const;

 private:
  std::shared_ptr<const AclTables> tables_;
};

}  // namespace fw
