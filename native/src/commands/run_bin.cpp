#include "commands/run_bin.h"

namespace vantorel {

fw::Result<nlohmann::json> run_bin(fw::App&, const CommandArgs&) {
  return fw::fail("not built yet");
}

}  // namespace vantorel
