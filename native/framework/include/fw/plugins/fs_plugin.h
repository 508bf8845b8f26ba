#pragma once
// The file-system plugin: files, folders, open file handles and folder watches for pages.
//
// Every path a page names (joined to a base directory when the page names one) must lie in the
// call's scope: the path entries of the grants that let the call through plus the plugin's
// global scope, as the command gate hands them over (Call::scope), plus what the user chose for
// the calling window (fw/path_grants.h: a chosen file for reading, folders for both). A call
// with no allow entry and no choice reaches nothing. A refused path fails with
// "forbidden path: " and the path. No command renames or removes a protected folder or a folder
// that holds one, and no command writes into one.
//
// Bytes travel raw on the binary path of the bridge: write_file and write take the call's body,
// read_file and read answer raw bytes (a whole file is sent from the open file as the page takes
// it, up to 1 GiB). Whole-file writes replace the file in one step, never leaving it half
// written; a large file may come in parts (`more` on the first answers the id of the unfinished
// write, the following parts name it as `rid`, the part without `more` puts the file in place).
// On the JSON bridge bytes are base64 text in an object {"base64": "..."}; text is a JSON string
// either way.
// Open files and watches are resources of the window that made them, named by number, and
// end when that window goes. Disk work runs on worker threads; watch events are emitted as
// "fs://watch/<id>" on the main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "fw/path_grants.h"
#include "fw/plugin.h"
#include "fw/plugins/path_plugin.h"

namespace fw {

namespace fs_detail {
struct State;
}

// What the plugin needs of its surroundings; the application supplies it at set-up, tests
// supply their own.
struct FsHost {
  BaseDirectories directories;
  // Runs blocking work off the main thread.
  std::function<void(std::move_only_function<void()>)> post;
  // Sends an event to every window; called on the main thread.
  std::function<void(std::string, nlohmann::json)> emit;
  // The places chosen by the user, and the protected folders; none: no choice, nothing protected.
  const PathGrants* grants = nullptr;
};

// The event name of the watch `id`.
std::string fs_watch_event(std::uint64_t id);

class FsPlugin : public Plugin {
 public:
  FsPlugin();  // takes its host from the application at set-up
  explicit FsPlugin(FsHost host);
  ~FsPlugin() override;

  std::string_view name() const override { return "fs"; }
  // Takes the host from the application and ties the resources a window makes to its end.
  Status setup(App& app) override;

  // Closes every file handle and watch of the window `label`.
  void window_closed(const std::string& label);
  // Closes one resource of the window `label`; false when it has none of that id.
  bool close(const std::string& label, std::uint64_t rid);

 private:
  std::shared_ptr<fs_detail::State> state_;
};

}  // namespace fw
