/*
 * Finds embedded assets by key and unpacks their Brotli streams. find hashes the key once, uses
 * that hash to pick a pilot, and combines the two to pick a slot, so a lookup probes a single
 * entry instead of searching. get decompresses the entry found on each call and keeps no cache,
 * while hashes_for joins the shared hashes with those of one page.
 */
#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <memory>

#include "fw/assets.h"

namespace fw {
namespace {

// Streams go through fixed windows so that a large file never needs a second whole-size buffer.
constexpr std::size_t kWindow = 4096;

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

}  // namespace

std::optional<std::string> decompress_asset(std::span<const unsigned char> stream) {
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return std::nullopt;

  std::string out;
  out.reserve(stream.size());
  std::array<std::uint8_t, kWindow> window{};
  std::size_t fed = 0;
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT;
  while (true) {
    // Input is also fed in steps of at most one window; the last step may be shorter, and for an
    // empty stream it is zero.
    const std::size_t chunk = std::min(kWindow, stream.size() - fed);
    std::size_t avail_in = chunk;
    const std::uint8_t* next_in = stream.data() + fed;
    do {
      std::size_t avail_out = window.size();
      std::uint8_t* next_out = window.data();
      result = BrotliDecoderDecompressStream(decoder.get(), &avail_in, &next_in, &avail_out,
                                             &next_out, nullptr);
      // avail_out is the space left unused, so 4096 minus it is what this round produced.
      out.append(reinterpret_cast<const char*>(window.data()), window.size() - avail_out);
    } while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
    // The decoder may stop before the end of a chunk; counting only consumed bytes lets the check
    // after the loop notice leftovers.
    fed += chunk - avail_in;
    if (result == BROTLI_DECODER_RESULT_ERROR) return std::nullopt;
    if (result == BROTLI_DECODER_RESULT_SUCCESS) break;
    // Needs more input: a stream cut short has none left to give.
    if (fed == stream.size()) return std::nullopt;
  }
  // A stored value is exactly one stream; anything after it means the value is damaged.
  if (fed != stream.size()) return std::nullopt;
  return out;
}

const AssetEntry* AssetTable::find(std::string_view key) const {
  const AssetTableData& d = *data_;
  // An empty table has no bucket or slot to index, so nothing is found.
  if (d.entries.empty() || d.pilots.empty() || d.slots.empty()) return nullptr;
  const std::uint64_t h = asset_key_hash(key, d.seed);
  const std::uint32_t pilot = d.pilots[asset_bucket(h, d.pilots.size())];
  const std::uint32_t slot = d.slots[asset_slot(h, pilot, d.slots.size())];
  // Slots count from 1, with 0 meaning unused: slot 3 is entries[2].
  if (slot == 0 || slot > d.entries.size()) return nullptr;
  const AssetEntry& entry = d.entries[slot - 1];
  // An unknown key also hashes to some slot, so only this comparison tells a hit from a miss.
  return entry.key == key ? &entry : nullptr;
}

std::optional<std::string> AssetTable::get(std::string_view key) const {
  const AssetEntry* entry = find(key);
  if (entry == nullptr) return std::nullopt;
  return decompress_asset(entry->stream);
}

std::vector<std::string_view> AssetTable::hashes_for(std::string_view key) const {
  // An unknown key still gets the shared hashes. The views own no text, so the strings behind them
  // must outlive the result.
  std::vector<std::string_view> hashes(data_->shared_hashes.begin(), data_->shared_hashes.end());
  if (const AssetEntry* entry = find(key)) {
    hashes.insert(hashes.end(), entry->page_hashes.begin(), entry->page_hashes.end());
  }
  return hashes;
}

}  // namespace fw
