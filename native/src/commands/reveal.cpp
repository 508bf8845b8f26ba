#include "commands/reveal.h"

namespace vantorel {

fw::Result<nlohmann::json> highlight_files_in_finder(fw::App&, const CommandArgs&) {
  return fw::fail("not built yet");
}

}  // namespace vantorel
