#include "commands/locale.h"

namespace vantorel {

fw::Result<nlohmann::json> get_locale(fw::App&, const CommandArgs&) {
  return fw::fail("not built yet");
}

}  // namespace vantorel
