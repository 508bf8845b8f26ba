/*
 * Turns the references of the capabilities into grants per command key, in two passes over the
 * loaded sources. The first pass expands each set of each manifest and discards the result, so
 * that dangling members and cycles surface even where no capability leads to them. The second
 * expands each reference into permissions, looks up the attached scope set, and files each
 * permission either under its commands or, when it names none, in the global scope of its group.
 * Grants point at scopes by number, so the scope list may only grow at its end. The first failure
 * ends the work, and no partial tables are returned.
 */
#include "acl_resolve.h"

#include <algorithm>

namespace ctxgen::acl {
namespace {

// Borrowed pointers into the maps of Sources, valid as long as those maps live unchanged. The
// manifest travels with the permission because the permission itself does not know its group.
struct Resolved {
  const Manifest* manifest;
  const Permission* permission;
};

std::string in_quotes(const std::string& text) {
  return "\"" + text + "\"";
}

// Expands a permission or set of `manifest_key` into its permissions, sets recursively.
Result<void> expand(const Sources& sources, const std::string& manifest_key,
                    const std::string& identifier, const std::string& where,
                    std::vector<std::string>& trail, std::vector<Resolved>& out) {
  const auto manifest = sources.manifests.find(manifest_key);
  if (manifest == sources.manifests.end()) {
    return std::unexpected(where + ": no manifest " + in_quotes(manifest_key));
  }
  const std::string full = manifest_key + ":" + identifier;
  // Permissions are looked up before sets, so an identifier that is both means the permission.
  if (const auto permission = manifest->second.permissions.find(identifier);
      permission != manifest->second.permissions.end()) {
    out.push_back({&manifest->second, &permission->second});
    return {};
  }
  const auto set = manifest->second.sets.find(identifier);
  if (set == manifest->second.sets.end()) {
    return std::unexpected(where + ": no permission or set " + in_quotes(identifier) +
                           " in manifest " + in_quotes(manifest_key) + " (" +
                           manifest->second.file + ")");
  }
  // The trail holds the sets that are open on the current path, not all those visited. If a:x
  // includes a:y and a:y includes a:x, the trail is [a:x, a:y] when a:x comes up again, and the
  // recursion ends here instead of running on.
  if (std::find(trail.begin(), trail.end(), full) != trail.end()) {
    return std::unexpected(where + ": the set " + in_quotes(full) + " includes itself");
  }
  trail.push_back(full);
  for (const auto& member : set->second.members) {
    // The last colon divides the member because a manifest key may hold one itself:
    // "core:window:allow-close" gives the key "core:window" and the identifier "allow-close".
    // Without a colon the member belongs to the manifest at hand.
    const auto colon = member.rfind(':');
    const auto key = colon == std::string::npos ? manifest_key : member.substr(0, colon);
    const auto id = colon == std::string::npos ? member : member.substr(colon + 1);
    const std::string at =
        manifest->second.file + ": set " + in_quotes(identifier) + ", member " + in_quotes(member);
    // A failure leaves the trail as it is, which does no harm because both callers in resolve give
    // up at once.
    if (auto done = expand(sources, key, id, at, trail, out); !done) return done;
  }
  // Closing the set lets a sibling branch include it again without being taken for a cycle.
  trail.pop_back();
  return {};
}

// Compares whole JSON values and keeps the first occurrence in its place. The search is linear in
// the list for each entry added.
void append_once(std::vector<Json>& list, const std::vector<Json>& entries) {
  for (const auto& entry : entries) {
    if (std::find(list.begin(), list.end(), entry) == list.end()) list.push_back(entry);
  }
}

// std::unique removes only neighbours that are equal, hence the sort first: main, about, main
// becomes about, main.
std::vector<std::string> sorted_unique(std::vector<std::string> labels) {
  std::sort(labels.begin(), labels.end());
  labels.erase(std::unique(labels.begin(), labels.end()), labels.end());
  return labels;
}

}  // namespace

Result<Tables> resolve(const Sources& sources) {
  // Every set of the catalogue must resolve, whether a capability names it or not.
  for (const auto& [key, manifest] : sources.manifests) {
    for (const auto& [identifier, set] : manifest.sets) {
      std::vector<std::string> trail;
      std::vector<Resolved> ignored;
      if (auto done = expand(sources, key, identifier,
                             manifest.file + ": set " + in_quotes(identifier), trail, ignored);
          !done) {
        return std::unexpected(done.error());
      }
    }
  }

  Tables tables;
  for (const auto& capability : sources.capabilities) {
    const auto windows = sorted_unique(capability.windows);
    for (const auto& ref : capability.permissions) {
      std::vector<std::string> trail;
      std::vector<Resolved> permissions;
      if (auto done = expand(sources, ref.manifest, ref.identifier, ref.where, trail, permissions);
          !done) {
        return std::unexpected(done.error());
      }

      std::vector<Json> attached;
      if (!ref.scope.empty()) {
        // at() cannot throw here, because the expansion above has already found this manifest.
        const auto& group = sources.manifests.at(ref.manifest).group;
        const auto scopes = sources.scopes.find(group);
        if (scopes == sources.scopes.end()) {
          return std::unexpected(ref.where + ": the group " + in_quotes(group) +
                                 " has no scope sets (no scopes/ file names it)");
        }
        const auto set = scopes->second.sets.find(ref.scope);
        if (set == scopes->second.sets.end()) {
          return std::unexpected(ref.where + ": no scope set " + in_quotes(ref.scope) + " in " +
                                 scopes->second.file);
        }
        // All permissions are checked before one of them is filed. An attached set holds entries
        // in the form of one group, so a single permission of another group refuses the whole
        // reference.
        for (const auto& [manifest, permission] : permissions) {
          if (manifest->group != group) {
            return std::unexpected(ref.where + ": a scope of group " + in_quotes(group) +
                                   " cannot apply to " +
                                   in_quotes(manifest->key + ":" + permission->identifier));
          }
        }
        attached = set->second;
      }

      for (const auto& [manifest, permission] : permissions) {
        // The permission's own entries come first, then the attached ones. An attached set only
        // adds to what is allowed; the deny list comes from the permission alone.
        auto allow = permission->scope_allow;
        allow.insert(allow.end(), attached.begin(), attached.end());
        const auto& deny = permission->scope_deny;
        // With no command on either side there is no key to hang a grant on, so the entries go to
        // the group and apply without regard to the capability's windows.
        if (permission->allow.empty() && permission->deny.empty()) {
          if (allow.empty() && deny.empty()) continue;
          auto& global = tables.global[manifest->group];
          append_once(global.allow, allow);
          append_once(global.deny, deny);
          continue;
        }
        // Stays empty when there are no entries, and the grants then carry no scope. Otherwise all
        // commands of this permission share the one number.
        std::optional<std::size_t> number;
        if (!allow.empty() || !deny.empty()) {
          // Taken before the push, so the first scope gets number 1 and sits at index 0. A
          // reference that expands to three permissions with commands and has a scope attached
          // makes three scopes, all bearing the name of the attached set.
          number = tables.scopes.size() + 1;
          tables.scopes.push_back(CommandScope{
              *number, manifest->group, ref.scope.empty() ? permission->identifier : ref.scope,
              capability.identifier, std::move(allow), deny});
        }
        for (const auto& command : permission->allow) {
          // Group "fs" and command "exists" give the key "plugin:fs|exists". The first grant under
          // a key creates its list; later ones are appended in source order.
          tables.allowed["plugin:" + manifest->group + "|" + command].push_back({windows, number});
        }
        for (const auto& command : permission->deny) {
          tables.denied["plugin:" + manifest->group + "|" + command].push_back({windows, number});
        }
      }
    }
  }
  return tables;
}

}  // namespace ctxgen::acl
