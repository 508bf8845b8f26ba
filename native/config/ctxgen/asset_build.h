#pragma once
// Reads a web build folder into the embedded asset table: keys, brotli streams, script hashes and
// the lookup.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "perfect_hash.h"

namespace ctxgen {

struct BuiltAsset {
  std::string key;         // "/" + path below the folder, "/" separated, byte for byte
  std::uint64_t size = 0;  // bytes before compression
  std::vector<unsigned char> stream;
  std::vector<std::string> page_hashes;  // pages only: one per script element, in order
};

struct BuiltTable {
  std::vector<BuiltAsset> assets;          // in key order
  std::vector<std::string> shared_hashes;  // one per ".js" file, in key order
  PerfectHash lookup;                      // slots index `assets`
};

struct BuildOptions {
  int quality = 11;
  unsigned threads = 0;  // 0: one per processor
};

std::expected<BuiltTable, std::string> build_asset_table(const std::filesystem::path& dist,
                                                         const BuildOptions& options);

}  // namespace ctxgen
