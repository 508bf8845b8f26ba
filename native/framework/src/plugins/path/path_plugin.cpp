/*
 * Offers the lexical path functions to pages as commands that run on the main thread. Each handler
 * unpacks its arguments, returns early with the failure if one does not fit, and otherwise hands
 * the work to the functions in fw::paths. Two commands need more than text: one reads the working
 * folder, the other looks up a numbered base directory in a table. That table is either given at
 * construction or filled during setup, and the handler reads it through the plugin at each call,
 * so it may be filled after the commands are registered.
 */
#include "fw/plugins/path_plugin.h"

#include <filesystem>
#include <system_error>

#include "fw/app.h"

namespace fw {
namespace {

using nlohmann::json;

// The commands that take one path and answer with text.
template <class Function>
Commands::Body on_path(Function function) {
  // The function is copied into the handler, which outlives this call. Both steps can fail, and
  // either failure becomes the answer of the command.
  return [function](const Call& call) -> Result<json> {
    const Args args(call);
    const auto path = FW_TRY(args.get<std::string>("path"));
    return FW_TRY(function(path, args));
  };
}

}  // namespace

PathPlugin::PathPlugin() {
  commands_
      .add("basename", Thread::Main,
           on_path([](const std::string& path, const Args& args) -> Result<std::string> {
             const auto ext = FW_TRY(args.optional<std::string>("ext"));
             // The view points into the local `ext`, which lives until basename has returned its
             // own copy of the text.
             return paths::basename(path,
                                    ext ? std::optional<std::string_view>(*ext) : std::nullopt);
           }))
      .add("dirname", Thread::Main,
           on_path([](const std::string& path, const Args&) { return paths::dirname(path); }))
      .add("extname", Thread::Main,
           on_path([](const std::string& path, const Args&) { return paths::extname(path); }))
      .add("normalize", Thread::Main,
           on_path([](const std::string& path, const Args&) -> Result<std::string> {
             return paths::normalize(path);
           }))
      .add("is_absolute", Thread::Main,
           on_path([](const std::string& path, const Args&) -> Result<bool> {
             return paths::is_absolute(path);
           }))
      .add("join", Thread::Main,
           [](const Call& call) -> Result<json> {
             return paths::join(FW_TRY(Args(call).get<std::vector<std::string>>("paths")));
           })
      .add("resolve", Thread::Main,
           [](const Call& call) -> Result<json> {
             const auto parts = FW_TRY(Args(call).get<std::vector<std::string>>("paths"));
             std::error_code error;
             // The overload with an error code reports a working folder that is gone or unreadable
             // as a failed command instead of throwing.
             const auto working = std::filesystem::current_path(error);
             if (error) return fail("cannot read the working folder: " + error.message());
             return paths::resolve(parts, working.native());
           })
      .add("resolve_directory", Thread::Main, [this](const Call& call) -> Result<json> {
        const Args args(call);
        const auto directory = FW_TRY(args.get<std::int64_t>("directory"));
        const auto folder = FW_TRY(base_directory(table_, directory));
        const auto path = FW_TRY(args.get_or<std::string>("path", {}));
        // With no path, or an empty one, the folder is returned exactly as the table holds it;
        // only a joined result is normalized.
        return path.empty() ? folder.native() : paths::join({folder.native(), path});
      });
}

// Delegates first so that the commands are registered, then marks the table as fixed so that setup
// does not replace it with the app's own folders.
PathPlugin::PathPlugin(BaseDirectories table) : PathPlugin() {
  table_ = std::move(table);
  fixed_ = true;
}

Status PathPlugin::setup(App& app) {
  if (!fixed_) table_ = base_directories(app.folders());
  return {};
}

}  // namespace fw
