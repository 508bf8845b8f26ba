#include "commands/movable.h"

namespace vantorel {

fw::Result<nlohmann::json> make_movable_by_background(fw::App&, const CommandArgs&) {
  return fw::fail("not built yet");
}

}  // namespace vantorel
