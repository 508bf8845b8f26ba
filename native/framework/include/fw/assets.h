#pragma once
// The web interface embedded in the program: one brotli stream per file of the web build, found
// through a perfect hash made when the program is built, plus the script hashes that the served
// pages' content-security policy lists.
//
// The build-time generator (ctxgen) includes this header too: the key hash below is the one both
// sides must agree on, so it lives here and nowhere else.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fw/csp.h"
#include "fw/http_response.h"

namespace fw {

// One file of the web build. `key` is "/" + the path below the build folder, byte for byte.
struct AssetEntry {
  std::string_view key;
  std::span<const unsigned char> stream;          // one complete brotli stream
  std::span<const std::string_view> page_hashes;  // script hashes of a page's own script elements
};

// What the generator emits: constant data, pointing into the program's read-only section.
//
// Lookup: h = asset_key_hash(key, seed); the bucket (h >> 32) & (pilots.size() - 1) holds a pilot
// that places the key in slot asset_slot(h, pilot, slots.size()); a slot holds 1 + the entry's
// index, or 0 when empty. Both sizes are powers of two.
struct AssetTableData {
  std::uint64_t seed = 0;
  std::span<const std::uint32_t> pilots;
  std::span<const std::uint32_t> slots;
  std::span<const AssetEntry> entries;              // sorted by key
  std::span<const std::string_view> shared_hashes;  // one per script file of the build
};

// FNV-1a over the key, started from the seed, then a 64-bit finaliser so that both halves of the
// result are well mixed (the high half picks the bucket, the whole value the slot).
constexpr std::uint64_t asset_mix(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  x ^= x >> 31;
  return x;
}

constexpr std::uint64_t asset_key_hash(std::string_view key, std::uint64_t seed) {
  std::uint64_t h = 0xcbf29ce484222325ULL ^ asset_mix(seed);
  for (char c : key) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ULL;
  }
  return asset_mix(h);
}

constexpr std::size_t asset_bucket(std::uint64_t hash, std::size_t bucket_count) {
  return static_cast<std::size_t>(hash >> 32) & (bucket_count - 1);
}

constexpr std::size_t asset_slot(std::uint64_t hash, std::uint32_t pilot, std::size_t slot_count) {
  return static_cast<std::size_t>(asset_mix(hash ^ (pilot * 0x9e3779b97f4a7c15ULL))) &
         (slot_count - 1);
}

// Read-only view of a generated table; safe to share between threads.
class AssetTable {
 public:
  explicit AssetTable(const AssetTableData& data) : data_(&data) {}

  // One hash of the key and at most one key comparison.
  const AssetEntry* find(std::string_view key) const;
  // The file's bytes, decompressed anew on every call; nothing when the key has no entry or its
  // stream does not decode.
  std::optional<std::string> get(std::string_view key) const;
  // Every entry with its stored (compressed) stream, in key order.
  std::span<const AssetEntry> entries() const { return data_->entries; }
  std::span<const std::string_view> shared_hashes() const { return data_->shared_hashes; }
  // The shared script hashes followed by the page's own; the shared ones alone for any other key.
  std::vector<std::string_view> hashes_for(std::string_view key) const;

 private:
  const AssetTableData* data_;
};

// Decodes one complete brotli stream. Nothing on a corrupt or truncated stream, or on bytes
// after its end.
std::optional<std::string> decompress_asset(std::span<const unsigned char> stream);

// Answers a window's request for `request_path` (the address less the scheme and host, query and
// fragment included, e.g. "/settings.html?tab=misc"). Misses fall back to path + ".html", then
// path + "/index.html", then "index.html"; each miss is logged at debug level, the final one at
// error level with a 500 answer. Pages get the policy header when `policy` is given.
HttpResponse serve_embedded_asset(const AssetTable& table, const Csp* policy,
                                  std::string_view request_path);

}  // namespace fw
