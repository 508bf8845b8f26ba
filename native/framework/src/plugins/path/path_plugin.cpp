#include "fw/plugins/path_plugin.h"

#include <filesystem>
#include <functional>
#include <map>
#include <system_error>

#include "fw/app.h"

namespace fw {
namespace {

std::string bad_arg(std::string_view command, std::string_view name, std::string_view expected) {
  return "invalid args `" + std::string(name) + "` for command `" + std::string(command) +
         "`: missing or not " + std::string(expected);
}

const std::string* string_arg(const Call& call, const char* name) {
  const auto& args = call.args();
  if (!args.is_object()) return nullptr;
  const auto found = args.find(name);
  return found != args.end() && found->is_string() ? found->get_ptr<const std::string*>() : nullptr;
}

std::optional<std::vector<std::string>> string_list_arg(const Call& call, const char* name) {
  const auto& args = call.args();
  if (!args.is_object()) return std::nullopt;
  const auto found = args.find(name);
  if (found == args.end() || !found->is_array()) return std::nullopt;
  std::vector<std::string> out;
  for (const auto& item : *found) {
    if (!item.is_string()) return std::nullopt;
    out.push_back(item.get<std::string>());
  }
  return out;
}

void answer(Call& call, Result<std::string> result) {
  if (result) {
    call.resolve(std::move(*result));
  } else {
    call.reject(std::move(result.error()));
  }
}

// The commands that take one path and answer with text.
using PathFunction = std::function<Result<std::string>(const std::string&, const Call&)>;

const std::map<std::string_view, PathFunction>& path_functions() {
  static const std::map<std::string_view, PathFunction> functions{
      {"basename",
       [](const std::string& path, const Call& call) {
         const auto* ext = string_arg(call, "ext");
         return paths::basename(path, ext ? std::optional<std::string_view>(*ext) : std::nullopt);
       }},
      {"dirname", [](const std::string& path, const Call&) { return paths::dirname(path); }},
      {"extname", [](const std::string& path, const Call&) { return paths::extname(path); }},
      {"normalize",
       [](const std::string& path, const Call&) -> Result<std::string> {
         return paths::normalize(path);
       }},
  };
  return functions;
}

}  // namespace

Status PathPlugin::setup(App& app) {
  if (!fixed_) table_ = base_directories(app.folders());
  return {};
}

bool PathPlugin::handle(App& app, std::string_view command, Call& call) {
  (void)app;
  return run(command, call);
}

bool PathPlugin::run(std::string_view command, Call& call) const {
  if (const auto& functions = path_functions(); functions.contains(command)) {
    const auto* path = string_arg(call, "path");
    if (!path) {
      call.reject(bad_arg(command, "path", "a string"));
    } else {
      answer(call, functions.at(command)(*path, call));
    }
    return true;
  }
  if (command == "is_absolute") {
    const auto* path = string_arg(call, "path");
    if (!path) {
      call.reject(bad_arg(command, "path", "a string"));
    } else {
      call.resolve(paths::is_absolute(*path));
    }
    return true;
  }
  if (command == "join" || command == "resolve") {
    auto parts = string_list_arg(call, "paths");
    if (!parts) {
      call.reject(bad_arg(command, "paths", "a list of strings"));
      return true;
    }
    if (command == "join") {
      call.resolve(paths::join(*parts));
      return true;
    }
    std::error_code error;
    const auto working = std::filesystem::current_path(error);
    if (error) {
      call.reject("cannot read the working folder: " + error.message());
    } else {
      call.resolve(paths::resolve(*parts, working.native()));
    }
    return true;
  }
  if (command == "resolve_directory") {
    const auto& args = call.args();
    const auto directory = args.is_object() ? args.find("directory") : args.end();
    if (directory == args.end() || !directory->is_number_integer()) {
      call.reject(bad_arg(command, "directory", "an integer"));
      return true;
    }
    auto folder = base_directory(table_, directory->get<std::int64_t>());
    if (!folder) {
      call.reject(std::move(folder.error()));
      return true;
    }
    const auto* path = string_arg(call, "path");
    call.resolve(path && !path->empty() ? paths::join({folder->native(), *path})
                                        : folder->native());
    return true;
  }
  return false;
}

}  // namespace fw
