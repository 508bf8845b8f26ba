#pragma once
// A private folder tree and a file-system plugin wired to a real worker pool, for the tests of
// the file-system plugin. Calls are answered through the main loop, as in the program.
#include <glib.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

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
#include "fw/main_thread.h"
#include "fw/plugins/fs_plugin.h"
#include "fw/worker_pool.h"

namespace fw::fs_test {

namespace stdfs = std::filesystem;
using json = nlohmann::json;
using namespace std::chrono_literals;

struct Answer {
  bool done = false;
  json value;
  std::optional<std::string> error;
};

class RecordingReplier : public Replier {
 public:
  explicit RecordingReplier(std::shared_ptr<Answer> answer) : answer_(std::move(answer)) {}
  void resolve(const json& value) override {
    answer_->value = value;
    answer_->done = true;
  }
  void reject(const std::string& text) override {
    answer_->error = text;
    answer_->done = true;
  }

 private:
  std::shared_ptr<Answer> answer_;
};

// Pumps the main loop until `done` holds or `limit` passes; returns whether it held.
inline bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
  return true;
}

// The folders of a made-up application, laid out as on a desktop: the application's data
// below the hidden ".local/share" of home, a private temporary folder, a resource folder,
// and a folder outside every scope.
struct Tree {
  Tree() {
    std::string pattern = (stdfs::path(g_get_tmp_dir()) / "fw-fs-test-XXXXXX").native();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root = stdfs::canonical(pattern);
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
  ~Tree() {
    std::error_code ignored;
    stdfs::permissions(root, stdfs::perms::owner_all, ignored);
    stdfs::remove_all(root, ignored);
  }
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;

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

  stdfs::path root, home, outside;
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
  explicit Harness(const Tree& tree) {
    mark_main_thread();
    FsHost host;
    host.directories = base_directories(tree.folders);
    host.post = [this](std::move_only_function<void()> task) { pool_.post(std::move(task)); };
    host.emit = [this](std::string name, json payload) {
      events.emplace_back(std::move(name), std::move(payload));
    };
    plugin = std::make_unique<FsPlugin>(std::move(host));
  }
  ~Harness() {
    plugin.reset();
    // Let answers queued for the main loop land before the pool goes.
    pump_until([] { return false; }, 20ms);
  }

  // Runs one command from the window `label` and waits for its answer.
  Result<json> call(const std::string& command, json args, std::vector<json> allow = global_scope(),
                    const std::string& label = "main", std::vector<json> deny = {}) {
    auto answer = std::make_shared<Answer>();
    Call request("plugin:fs|" + command, std::move(args), label, "vtl://localhost",
                 std::make_shared<RecordingReplier>(answer));
    request.set_scope({std::move(allow), std::move(deny)});
    if (!plugin->run(command, request)) return fail("unknown command " + command);
    if (!pump_until([&] { return answer->done; })) return fail("no answer within the time limit");
    if (answer->error) return fail(*answer->error);
    return answer->value;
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

  std::unique_ptr<FsPlugin> plugin;
  std::vector<std::pair<std::string, json>> events;

 private:
  WorkerPool pool_{2};
};

// The refusal text of a call, or "" when it succeeded.
inline std::string error_of(const Result<json>& result) {
  return result ? std::string() : result.error();
}

inline json with_path(const stdfs::path& path, json options = json::object()) {
  return json{{"path", path.native()}, {"options", std::move(options)}};
}

inline json base64_of(std::string_view bytes) {
  // GLib's codec, not the plugin's, so a mistake shared by both sides cannot hide.
  gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string out(encoded);
  g_free(encoded);
  return json{{"base64", out}};
}

inline std::string bytes_of(const json& value) {
  gsize length = 0;
  guchar* decoded = g_base64_decode(value.at("base64").get<std::string>().c_str(), &length);
  std::string out(reinterpret_cast<const char*>(decoded), length);
  g_free(decoded);
  return out;
}

}  // namespace fw::fs_test
