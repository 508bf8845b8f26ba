// Reading the arguments of file-system commands.
#include "fs_internal.h"

namespace fw::fs_detail {
namespace {

const json& empty_object() {
  static const json empty = json::object();
  return empty;
}

const json& options_of(const json& args) {
  if (!args.is_object()) return empty_object();
  const auto found = args.find("options");
  return found != args.end() && found->is_object() ? *found : empty_object();
}

const json* member(const json& object, const char* name) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(name);
  return found == object.end() || found->is_null() ? nullptr : &*found;
}

}  // namespace

Args::Args(std::string_view command, const json& args)
    : command_(command), args_(args), options_(options_of(args)) {}

std::string Args::invalid(std::string_view name, std::string_view why) const {
  return "invalid args `" + std::string(name) + "` for command `" + command_ +
         "`: " + std::string(why);
}

Result<std::string> Args::text(const char* name) const {
  const auto* value = member(args_, name);
  if (!value || !value->is_string()) return fail(invalid(name, "missing or not a string"));
  return value->get<std::string>();
}

Result<std::uint64_t> Args::rid() const {
  const auto* value = member(args_, "rid");
  if (!value || !value->is_number_integer() ||
      (!value->is_number_unsigned() && value->get<std::int64_t>() < 0)) {
    return fail(invalid("rid", "missing or not a resource id"));
  }
  return value->get<std::uint64_t>();
}

Result<std::optional<std::int64_t>> Args::integer(const char* name) const {
  const auto* value = member(args_, name);
  if (!value) return std::optional<std::int64_t>();
  if (!value->is_number_integer()) return fail(invalid(name, "not an integer"));
  return value->get<std::int64_t>();
}

Result<bool> Args::flag(const char* name, bool fallback) const {
  const auto* value = member(options_, name);
  if (!value) return fallback;
  if (!value->is_boolean()) return fail(invalid(name, "not a boolean"));
  return value->get<bool>();
}

Result<std::optional<std::int64_t>> Args::option_integer(const char* name) const {
  const auto* value = member(options_, name);
  if (!value) return std::optional<std::int64_t>();
  if (!value->is_number_integer()) return fail(invalid(name, "not an integer"));
  return value->get<std::int64_t>();
}

Result<std::string> Args::bytes(const char* name) const {
  const auto* value = member(args_, name);
  const auto* encoded = value ? member(*value, "base64") : nullptr;
  if (!encoded || !encoded->is_string()) {
    return fail(invalid(name, "missing or not an object {\"base64\": text}"));
  }
  auto decoded = base64_decode(encoded->get_ref<const std::string&>());
  if (!decoded) return fail(invalid(name, "not valid base64"));
  return std::move(*decoded);
}

Result<std::string> Args::path(const char* name, const char* base_option,
                               const BaseDirectories& directories) const {
  auto given = text(name);
  if (!given) return given;
  return place(std::move(*given), base_option, directories);
}

Result<std::string> Args::place(std::string given, const char* base_option,
                                const BaseDirectories& directories) const {
  const auto* base = member(options_, base_option);
  // An absolute path stands for itself; the base directory only places relative ones.
  if (!base || given.starts_with('/')) return given;
  if (!base->is_number_integer()) return fail(invalid(base_option, "not a base directory"));
  auto folder = base_directory(directories, base->get<std::int64_t>());
  if (!folder) return fail(std::move(folder.error()));
  std::string joined = folder->native();
  if (!given.empty()) {
    if (!joined.ends_with('/')) joined.push_back('/');
    joined += given;
  }
  return joined;
}

}  // namespace fw::fs_detail
