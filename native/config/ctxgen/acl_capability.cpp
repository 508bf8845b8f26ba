// A capability: the windows it names and the permissions, with scope sets attached.
#include "acl_checks.h"
#include "acl_read.h"
#include "acl_sources.h"

namespace ctxgen::acl {

// Stops at the first fault and returns it, so a Capability comes back only when each check has
// passed. References to permissions are checked for their written form alone; whether the manifest
// and the permission exist is not looked up here.
Result<Capability> parse_capability(const Json& json, const std::string& file) {
  if (!json.is_object()) return std::unexpected(file + ": not a JSON object");
  if (auto only =
          only_members(json, {"identifier", "description", "windows", "permissions"}, file, "");
      !only) {
    return std::unexpected(only.error());
  }
  Capability capability;
  capability.file = file;
  auto identifier = text_member(json, "identifier", true, file, "");
  if (!identifier) return std::unexpected(identifier.error());
  if (identifier->empty()) return fault(file, "identifier", "is empty");
  capability.identifier = *identifier;
  if (auto description = text_member(json, "description", false, file, ""); !description) {
    return std::unexpected(description.error());
  }

  auto windows = texts_member(json, "windows", true, file, "");
  if (!windows) return std::unexpected(windows.error());
  if (windows->empty()) return fault(file, "windows", "names no window");
  for (std::size_t i = 0; i < windows->size(); ++i) {
    if (auto problem = label_glob_problem((*windows)[i])) {
      return fault(file, "windows[" + std::to_string(i) + "]",
                   in_quotes((*windows)[i]) + " is no valid label pattern: it " + *problem);
    }
  }
  capability.windows = *windows;

  // The list is read by hand because its items may be texts or objects. Unlike "windows", an empty
  // list is accepted.
  const auto permissions = json.find("permissions");
  if (permissions == json.end() || !permissions->is_array()) {
    return fault(file, "permissions", "missing or not a list");
  }
  for (std::size_t i = 0; i < permissions->size(); ++i) {
    const auto& item = (*permissions)[i];
    const std::string at = "permissions[" + std::to_string(i) + "]";
    PermissionRef ref;
    std::string text;
    if (item.is_string()) {
      text = item.get<std::string>();
    } else if (item.is_object()) {
      if (auto only = only_members(item, {"identifier", "scope"}, file, at); !only) {
        return std::unexpected(only.error());
      }
      auto id = text_member(item, "identifier", true, file, at);
      if (!id) return std::unexpected(id.error());
      auto scope = text_member(item, "scope", false, file, at);
      if (!scope) return std::unexpected(scope.error());
      text = *id;
      // Only the object form sets a scope; a plain text leaves ref.scope as it was constructed.
      ref.scope = *scope;
    } else {
      return fault(file, at, "neither a permission name nor {identifier, scope}");
    }
    // The split is at the last colon because manifest keys may hold colons themselves:
    // "core:window:allow-close" gives manifest "core:window" and identifier "allow-close". A colon
    // at either end would leave one half empty, so ":x" and "x:" are refused.
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) {
      return fault(file, at, in_quotes(text) + " is not written <manifest>:<permission>");
    }
    ref.manifest = text.substr(0, colon);
    ref.identifier = text.substr(colon + 1);
    // Keeps the file, the index and the written text with the reference, so a later message can
    // point at this item without the JSON.
    ref.where = file + ": " + at + " (" + text + ")";
    capability.permissions.push_back(std::move(ref));
  }
  return capability;
}

}  // namespace ctxgen::acl
