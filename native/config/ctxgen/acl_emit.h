#pragma once
// Writes the resolved access-control tables:
//   "<name>.json"  the tables as one JSON document, the form the run time parses:
//                  {"allowed": {key: [grant]}, "denied": {key: [grant]},
//                   "scopes": [{"number", "group", "name", "capability", "allow", "deny"}],
//                   "global": {group: {"allow", "deny"}}}
//                  with grant = {"local": true, "windows": [...], "webviews": [], "scope": n|null}
//   "<name>.cpp"   that document as the text of `std::string_view <function>()`
//   "<name>.h"     the function's declaration
//   the dump       one line per command key in byte order: the key, a tab, the window labels
//                  that may call it joined by ","; for a key with scoped grants another tab and
//                  the names of those scopes (sorted, each once) joined by ","
#include <filesystem>
#include <string>

#include "acl_resolve.h"

namespace ctxgen::acl {

struct EmitOptions {
  std::filesystem::path out_dir;
  std::string name;            // file stem of the outputs
  std::string function;        // may be qualified: "ns::table" is emitted inside namespace ns
  std::filesystem::path dump;  // empty: no dump
};

Json to_json(const Tables& tables);
std::string dump_text(const Tables& tables);
Result<void> emit(const Tables& tables, const EmitOptions& options);

}  // namespace ctxgen::acl
