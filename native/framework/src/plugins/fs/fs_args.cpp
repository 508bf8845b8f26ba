// Reading the arguments of file-system commands beyond the common reader: bytes, paths below a
// base directory and file modes.
#include "fs_internal.h"
#include "fw/base64.h"

namespace fw::fs_detail {

// {"base64": "aGk="} gives the two bytes "hi". A wrong shape and undecodable text are reported as
// different errors.
Result<std::string> bytes_arg(const Args& args, const char* name) {
  const auto value = FW_TRY(args.get<json>(name));
  const auto* encoded = value.is_object() && value.contains("base64") ? &value["base64"] : nullptr;
  if (!encoded || !encoded->is_string()) {
    return fail(args.mismatch(name, value, "a map {\"base64\": text}"));
  }
  auto decoded = base64_decode(encoded->get_ref<const std::string&>());
  if (!decoded) return fail(args.invalid(name, "not valid base64"));
  return std::move(*decoded);
}

Result<std::string> path_arg(const Args& args, const char* name, const char* base_option,
                             const BaseDirectories& directories) {
  return place(args, FW_TRY(args.get<std::string>(name)), base_option, directories);
}

// With the base folder /data, "a.txt" becomes /data/a.txt and an empty path becomes /data itself.
// Without a base the path is returned as given, even a relative one. Parts such as ".." are not
// resolved here, so callers check the joined path against the scope.
Result<std::string> place(const Args& args, std::string given, const char* base_option,
                          const BaseDirectories& directories) {
  const auto options = FW_TRY(args.object("options"));
  const auto base = FW_TRY(options.optional<std::int64_t>(base_option));
  // An absolute path stands for itself; the base directory only places relative ones.
  if (!base || given.starts_with('/')) return given;
  const auto folder = FW_TRY(base_directory(directories, *base));
  std::string joined = folder.native();
  if (!given.empty()) {
    if (!joined.ends_with('/')) joined.push_back('/');
    joined += given;
  }
  return joined;
}

// The number arrives as plain JSON, so 420 means 0644. The limit 07777 covers the permission bits
// plus setuid, setgid and sticky; the range is checked before the cast to mode_t.
Result<mode_t> mode_option(const Args& args, mode_t fallback) {
  const auto options = FW_TRY(args.object("options"));
  const auto mode = FW_TRY(options.optional<std::int64_t>("mode"));
  if (!mode) return fallback;
  if (*mode < 0 || *mode > 07777) return fail(args.invalid("mode", "not a file mode"));
  return static_cast<mode_t>(*mode);
}

}  // namespace fw::fs_detail
