#include "commands/device_model.h"

namespace vantorel {

fw::Result<nlohmann::json> get_mac_device_model(fw::App&, const CommandArgs&) {
  return fw::fail("not built yet");
}

}  // namespace vantorel
