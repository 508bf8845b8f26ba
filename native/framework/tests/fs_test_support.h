#pragma once
// A private folder tree and a file-system plugin wired to a real worker pool, for the tests of
// the file-system plugin. Calls are answered through the main loop, as in the program.
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fw/call.h"
#include "fw/gobject.h"
#include "fw/plugins/fs_plugin.h"
#include "fw/testing/calls.h"
#include "fw/testing/scratch_folder.h"

namespace fw::fs_test {

namespace stdfs = std::filesystem;
using json = nlohmann::json;
using namespace std::chrono_literals;

using testing::pump_until;

// The folders of a made-up application, laid out as on a desktop: the application's data
// below the hidden ".local/share" of home, a private temporary folder, a resource folder,
// and a folder outside every scope.
struct Tree {
  Tree() {
    home = root / "home";
    outside = root / "outside";
    folders.home = home;
    folders.data = home / ".local/share";
    folders.app_data = folders.data / "app.test";
    folders.app_log = folders.app_data / "logs";
    folders.app_config = home / ".config/app.test";
    folders.app_cache = home / ".cache/app.test";
    folders.temp = root / "tmp";
    folders.resource = root / "res";
    for (const auto& folder : {home, outside, folders.app_log, folders.app_config,
                               folders.app_cache, folders.temp, folders.resource}) {
      stdfs::create_directories(folder);
    }
    ::chmod(folders.temp.c_str(), 0700);
  }
  static void write(const stdfs::path& path, std::string_view bytes) {
    stdfs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string read(const stdfs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  testing::ScratchFolder scratch{"fw-fs-test"};
  stdfs::path root = scratch.path(), home, outside;
  Folders folders;
};

// The global scope a desktop program grants its pages: its folders and everything below.
inline std::vector<json> global_scope() {
  std::vector<json> allow;
  for (const char* variable : {"$APPDATA", "$RESOURCE", "$TEMP", "$DATA", "$HOME"}) {
    allow.emplace_back(json{{"path", variable}});
    allow.emplace_back(json{{"path", std::string(variable) + "/**"}});
  }
  return allow;
}

class Harness {
 public:
  explicit Harness(const Tree& tree, const PathGrants* grants = nullptr) {
    FsHost host;
    host.grants = grants;
    host.directories = base_directories(tree.folders);
    host.post = [this](std::move_only_function<void()> task) {
      calls.workers().post(std::move(task));
    };
    host.emit = [this](std::string name, json payload) {
      events.emplace_back(std::move(name), std::move(payload));
    };
    plugin = std::make_unique<FsPlugin>(std::move(host));
  }
  ~Harness() {
    // Let answers queued for the main loop land and the workers end before the plugin goes.
    pump_until([] { return false; }, 20ms);
    calls.workers().stop();
    plugin.reset();
  }

  // Runs one command from the window `label` and waits for its answer.
  Result<json> call(const std::string& command, json args, std::vector<json> allow = global_scope(),
                    const std::string& label = "main", std::vector<json> deny = {}) {
    return calls.call(*plugin, command, std::move(args),
                      {.window = label, .scope = {std::move(allow), std::move(deny)}});
  }

  // Runs one command as a call of the binary path, sending `body` (none: an empty one), and
  // waits for its answer: a JSON value, a refusal or raw bytes.
  std::shared_ptr<testing::Answer> binary(const std::string& command, json args,
                                          std::shared_ptr<CallBody> body = nullptr,
                                          std::vector<json> allow = global_scope(),
                                          std::vector<json> deny = {},
                                          const std::string& label = "main") {
    auto answer = calls.start(*plugin, command, std::move(args),
                              {.window = label,
                               .scope = {std::move(allow), std::move(deny)},
                               .binary = true,
                               .body = std::move(body)});
    testing::CallRecorder::wait(answer);
    return answer;
  }

  // The first event whose name is `name` and whose payload satisfies `wanted`, waiting for it.
  std::optional<json> wait_event(const std::string& name,
                                 const std::function<bool(const json&)>& wanted,
                                 std::chrono::milliseconds limit = 10s) {
    std::optional<json> found;
    pump_until(
        [&] {
          for (const auto& [event, payload] : events) {
            if (event == name && wanted(payload)) {
              found = payload;
              return true;
            }
          }
          return false;
        },
        limit);
    return found;
  }

  testing::CallRecorder calls;
  std::unique_ptr<FsPlugin> plugin;
  std::vector<std::pair<std::string, json>> events;
};

using testing::error_of;

inline json with_path(const stdfs::path& path, json options = json::object()) {
  return json{{"path", path.native()}, {"options", std::move(options)}};
}

inline json base64_of(std::string_view bytes) {
  // GLib's codec, not the plugin's, so a mistake shared by both sides cannot hide.
  const GCharPtr encoded(
      g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size()));
  return json{{"base64", encoded.get()}};
}

inline std::string bytes_of(const json& value) {
  gsize length = 0;
  const std::unique_ptr<guchar, GFree> decoded(
      g_base64_decode(value.at("base64").get<std::string>().c_str(), &length));
  return std::string(reinterpret_cast<const char*>(decoded.get()), length);
}

// The names in `folder`, sorted: what an operation left there.
inline std::vector<std::string> names_in(const stdfs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : stdfs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().native());
  }
  std::ranges::sort(names);
  return names;
}

}  // namespace fw::fs_test
