#include "dispatcher.h"

#include <array>

#include "command_args.h"
#include "commands/constants.h"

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

fw::Result<nlohmann::json> constant_value(fw::App& app, const CommandArgs& args) {
  auto key = args.text("key");
  if (!key) return fw::fail(key.error());
  auto value = lookup_constant(*app.context().settings, *key);
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

constexpr std::array kCommands = {
    Command{"get_system_architecture", false, system_architecture},
    Command{"get_constant_value", false, constant_value},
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
  const Command* command = nullptr;
  for (const auto& candidate : kCommands) {
    if (candidate.name == call.command()) command = &candidate;
  }
  if (!command) return false;
  if (!command->blocking) {
    fw::Call owned = std::move(call);
    answer(owned, command->body(app, CommandArgs(owned.command(), owned.args())));
    return true;
  }
  app.workers().post([&app, body = command->body, owned = std::move(call)]() mutable {
    answer(owned, body(app, CommandArgs(owned.command(), owned.args())));
  });
  return true;
}

}  // namespace vantorel
