// The store file loader on arbitrary file content. Whatever it accepts must be a JSON object
// the store can write back and read again unchanged, since the store saves what it loaded.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "sandbox.h"
#include "store_file.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fs::path& sandbox = fuzz::run_sandbox("store-fuzz");
  const fs::path file = sandbox / "data.bin";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  auto loaded = fw::store_file::read(file);
  if (!loaded) {
    if (loaded.error().kind != fw::store_file::ReadFailure::Unreadable) {
      fuzz::violated("an existing file read as missing");
    }
    return 0;
  }
  if (!loaded->is_object()) fuzz::violated("accepted something that is not an object");
  // The same text the store's writer produces; dump() throws on what it cannot write.
  const std::string saved = loaded->dump(2);
  auto again = nlohmann::json::parse(saved, nullptr, false);
  if (again.is_discarded() || !again.is_object()) fuzz::violated("saved text does not load");
  if (again.dump() != loaded->dump()) fuzz::violated("saving changed the content");
  return 0;
}
