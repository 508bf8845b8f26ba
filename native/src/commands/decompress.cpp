#include "commands/decompress.h"

#include <system_error>

#include "commands/archive_unpacker.h"
#include "commands/tool_paths.h"

namespace vantorel {

fw::Result<nlohmann::json> decompress(fw::App& app, const CommandArgs& args) {
  auto source = args.text("source");
  if (!source) return fw::fail(source.error());
  auto dst = args.text("dst");
  if (!dst) return fw::fail(dst.error());

  const auto library = tool_library(app.folders());
  std::error_code error;
  std::filesystem::create_directories(library, error);
  if (error) {
    return fw::fail("cannot create the tool library " + library.string() + ": " + error.message());
  }
  if (auto unpacked = unpack::unpack_file(*source, library, *dst); !unpacked) {
    return fw::fail(unpacked.error());
  }
  return nlohmann::json(nullptr);
}

}  // namespace vantorel
