/*
 * Looks a page call's command name up in a fixed table and runs the matching body, either at once
 * on the calling thread or on a worker, then turns its result into a resolve or a reject.
 * get_video_info is handled before the table and receives the call itself. The call is moved only
 * after a name has matched, so an unknown name leaves it intact for the caller.
 */
#include "dispatcher.h"

#include <array>

#include "command_args.h"
#include "commands/constants.h"
#include "commands/decompress.h"
#include "commands/device_model.h"
#include "commands/fetch_image.h"
#include "commands/hand_over_list.h"
#include "commands/hotkey.h"
#include "commands/locale.h"
#include "commands/movable.h"
#include "commands/reveal.h"
#include "commands/run_bin.h"
#include "commands/video_info.h"

namespace vantorel {
namespace {

using Body = fw::Result<nlohmann::json> (*)(fw::App&, const CommandArgs&);

struct Command {
  std::string_view name;
  // Bodies that wait on a process, a download or the disk run on the workers.
  bool blocking;
  Body body;
};

fw::Result<nlohmann::json> system_architecture(fw::App&, const CommandArgs&) {
  return nlohmann::json("x86_64");
}

// A key argument that cannot be read rejects the call, while a key that lookup_constant does not
// find resolves it with null.
fw::Result<nlohmann::json> constant_value(fw::App& app, const CommandArgs& args) {
  auto key = args.text("key");
  if (!key) return fw::fail(key.error());
  auto value = lookup_constant(*app.context().settings, *key);
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

// Window and shortcut bodies touch GTK and stay on the main thread; the rest never do.
constexpr std::array kCommands = {
    Command{"run_bin", true, run_bin},
    Command{"decompress", true, decompress},
    Command{"get_locale", false, get_locale},
    Command{"register_hotkey", false, register_hotkey_command},
    Command{"get_constant_value", false, constant_value},
    Command{"get_mac_device_model", true, get_mac_device_model},
    Command{"fetch_image_as_base64", true, fetch_image_as_base64},
    Command{"get_system_architecture", false, system_architecture},
    Command{"highlight_files_in_finder", true, highlight_files_in_finder},
    Command{"make_movable_by_background", false, make_movable_by_background},
    Command{"read_hand_over_list", true, read_hand_over_list},
};

void answer(fw::Call& call, fw::Result<nlohmann::json> result) {
  if (result) {
    call.resolve(std::move(*result));
  } else {
    call.reject(std::move(result.error()));
  }
}

}  // namespace

bool dispatch_command(fw::App& app, fw::Call&& call) {
  // Names are compared whole and byte for byte: no trimming, no case folding.
  if (call.command() == "get_video_info") {
    get_video_info(app, std::move(call));
    return true;
  }
  const Command* command = nullptr;
  for (const auto& candidate : kCommands) {
    if (candidate.name == call.command()) command = &candidate;
  }
  if (!command) return false;
  if (!command->blocking) {
    // The arguments come from owned, which is still needed for the answer once the body returns.
    fw::Call owned = std::move(call);
    answer(owned, command->body(app, CommandArgs(owned.command(), owned.args())));
    return true;
  }
  // The job may run after this function has returned, so the closure owns the call and copies the
  // body pointer; app is held by reference and must outlive the job. Being mutable lets answer
  // take the call as non-const.
  app.workers().post([&app, body = command->body, owned = std::move(call)]() mutable {
    answer(owned, body(app, CommandArgs(owned.command(), owned.args())));
  });
  return true;
}

}  // namespace vantorel
