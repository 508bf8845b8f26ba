#include "commands/decompress.h"

namespace vantorel {

fw::Result<nlohmann::json> decompress(fw::App&, const CommandArgs&) {
  return fw::fail("not built yet");
}

}  // namespace vantorel
