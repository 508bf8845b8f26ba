#include "commands/fetch_image.h"

namespace vantorel {

fw::Result<nlohmann::json> fetch_image_as_base64(fw::App&, const CommandArgs&) {
  return fw::fail("not built yet");
}

}  // namespace vantorel
