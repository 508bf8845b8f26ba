#include "commands/hotkey.h"

namespace vantorel {

fw::Result<nlohmann::json> register_hotkey_command(fw::App&, const CommandArgs&) {
  return fw::fail("not built yet");
}

}  // namespace vantorel
