// Reads the three folders of access-control sources in file-name order.
#include "acl_sources.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "acl_read.h"

namespace ctxgen::acl {
namespace {

namespace fs = std::filesystem;

// Gives nullopt when the file cannot be opened; an empty file gives an empty text, which the JSON
// parser then refuses. Binary mode keeps the bytes as they are on disk.
std::optional<std::string> read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

Result<Json> read_json(const fs::path& path, const std::string& file) {
  auto text = read_text(path);
  if (!text) return std::unexpected(file + ": cannot be read");
  // The parser reports bad syntax by throwing; it is turned into a Result here because the callers
  // look at nothing else.
  try {
    return Json::parse(*text);
  } catch (const Json::parse_error& error) {
    return std::unexpected(file + ": not valid JSON: " + error.what());
  }
}

// The *.json files of `folder`, in byte order of their names.
Result<std::vector<fs::path>> json_files(const fs::path& folder, bool required) {
  std::vector<fs::path> files;
  std::error_code ec;
  // With the error code passed in, a folder that is absent or cannot be examined gives false
  // instead of an exception. For an optional folder that means an empty list.
  if (!fs::is_directory(folder, ec)) {
    if (!required) return files;
    return std::unexpected(folder.string() + ": no such folder");
  }
  // If the folder cannot be opened, the iterator starts at its end and `ec` is set, so the loop
  // does nothing and the check after it reports the failure.
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (entry.path().extension() == ".json" && entry.is_regular_file()) {
      files.push_back(entry.path());
    }
  }
  if (ec) return std::unexpected(folder.string() + ": " + ec.message());
  // A directory is listed in no particular order. The sort fixes the order of the capabilities,
  // and with it the scope numbers that resolve hands out.
  std::sort(files.begin(), files.end(),
            [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
  return files;
}

}  // namespace

Result<Sources> load_sources(const fs::path& config_dir) {
  Sources sources;
  // Messages name a file relative to the configuration folder, as in "permissions/fs.json", so
  // they read the same wherever that folder lies.
  auto named = [](const char* folder, const fs::path& path) {
    return std::string(folder) + "/" + path.filename().string();
  };

  // Manifests are read first because the form of a scope file's entries is known only from the
  // manifest of its group.
  auto manifests = json_files(config_dir / "permissions", true);
  if (!manifests) return std::unexpected(manifests.error());
  for (const auto& path : *manifests) {
    const auto file = named("permissions", path);
    auto json = read_json(path, file);
    if (!json) return std::unexpected(json.error());
    auto manifest = parse_manifest(*json, file);
    if (!manifest) return std::unexpected(manifest.error());
    // Without this check emplace would keep the first manifest and drop the second without a word.
    if (auto other = sources.manifests.find(manifest->key); other != sources.manifests.end()) {
      return fault(file, "key",
                   in_quotes(manifest->key) + " is also the key of " + other->second.file);
    }
    // The map element builds its key before its value, so the key is copied before the manifest is
    // moved from. The same holds for the scope sets below.
    sources.manifests.emplace(manifest->key, std::move(*manifest));
  }

  auto scope_files = json_files(config_dir / "scopes", false);
  if (!scope_files) return std::unexpected(scope_files.error());
  for (const auto& path : *scope_files) {
    const auto file = named("scopes", path);
    auto json = read_json(path, file);
    if (!json) return std::unexpected(json.error());
    ScopeKind kind = ScopeKind::None;
    // A root that is not an object, or a "plugin" that is not a text, is passed over here;
    // parse_scope_sets meets it again and names the fault.
    const auto plugin = json->is_object() ? json->find("plugin") : json->end();
    const auto group =
        plugin != json->end() && plugin->is_string() ? plugin->get<std::string>() : std::string();
    // There is no early exit: if several manifests share the group, the last in key order decides
    // the kind.
    for (const auto& [key, manifest] : sources.manifests) {
      if (manifest.group == group) kind = manifest.scope_kind;
    }
    auto scopes = parse_scope_sets(*json, kind, file);
    if (!scopes) return std::unexpected(scopes.error());
    // Scope sets of one group are not merged across files; a second file for the group is refused.
    if (auto other = sources.scopes.find(scopes->group); other != sources.scopes.end()) {
      return fault(file, "plugin", in_quotes(scopes->group) + " already has " + other->second.file);
    }
    sources.scopes.emplace(scopes->group, std::move(*scopes));
  }

  auto capabilities = json_files(config_dir / "capabilities", true);
  if (!capabilities) return std::unexpected(capabilities.error());
  std::map<std::string, std::string> identifiers;
  for (const auto& path : *capabilities) {
    const auto file = named("capabilities", path);
    auto json = read_json(path, file);
    if (!json) return std::unexpected(json.error());
    auto capability = parse_capability(*json, file);
    if (!capability) return std::unexpected(capability.error());
    // emplace leaves an existing element alone and returns it, so `other` is the file that used
    // the identifier first.
    if (auto [other, fresh] = identifiers.emplace(capability->identifier, file); !fresh) {
      return fault(
          file, "identifier",
          in_quotes(capability->identifier) + " is also the identifier in " + other->second);
    }
    sources.capabilities.push_back(std::move(*capability));
  }
  return sources;
}

}  // namespace ctxgen::acl
