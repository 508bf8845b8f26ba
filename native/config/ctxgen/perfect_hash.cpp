/*
 * Searches for a seed and one pilot per bucket that send every key to a slot of its own. Each seed
 * gets a fresh attempt: hash the keys, group them into buckets, then try pilots bucket by bucket.
 * A failed attempt is dropped whole and the next seed starts over.
 */
#include "perfect_hash.h"

#include <algorithm>
#include <bit>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <unordered_set>

#include "fw/assets.h"

namespace ctxgen {
namespace {

constexpr std::uint32_t kMaxPilot = 1u << 20;

// One attempt with one seed; nothing when two keys share a full hash or a bucket finds no pilot.
std::optional<PerfectHash> try_seed(std::span<const std::string> keys, std::uint64_t seed) {
  const std::size_t n = keys.size();
  PerfectHash ph;
  ph.seed = seed;
  // For 5 keys: 2 buckets and 16 slots; no keys still give one of each.
  ph.pilots.assign(std::bit_ceil(std::max<std::size_t>(1, (n + 3) / 4)), 0);
  ph.slots.assign(std::bit_ceil(std::max<std::size_t>(1, 2 * n)), 0);

  std::vector<std::uint64_t> hashes(n);
  std::unordered_set<std::uint64_t> seen;
  for (std::size_t i = 0; i < n; ++i) {
    hashes[i] = fw::asset_key_hash(keys[i], seed);
    // Equal hashes would share a slot under every pilot, so only another seed helps.
    if (!seen.insert(hashes[i]).second) return std::nullopt;
  }

  std::vector<std::vector<std::size_t>> buckets(ph.pilots.size());
  for (std::size_t i = 0; i < n; ++i) {
    buckets[fw::asset_bucket(hashes[i], buckets.size())].push_back(i);
  }
  // Largest buckets first, while the table is emptiest; ties by bucket number keep it repeatable.
  std::vector<std::size_t> order(buckets.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return buckets[a].size() > buckets[b].size();
  });

  std::vector<std::size_t> placed;
  for (std::size_t b : order) {
    if (buckets[b].empty()) break;
    bool done = false;
    for (std::uint32_t pilot = 0; pilot < kMaxPilot && !done; ++pilot) {
      placed.clear();
      done = true;
      for (std::size_t key : buckets[b]) {
        const std::size_t slot = fw::asset_slot(hashes[key], pilot, ph.slots.size());
        // `placed` catches keys of this bucket colliding with each other, since their slots are
        // not written yet.
        if (ph.slots[slot] != 0 || std::ranges::find(placed, slot) != placed.end()) {
          done = false;
          break;
        }
        placed.push_back(slot);
      }
      if (done) {
        ph.pilots[b] = pilot;
        for (std::size_t k = 0; k < placed.size(); ++k) {
          // Written only once the whole bucket fits, so a failed pilot leaves nothing to undo.
          ph.slots[placed[k]] = static_cast<std::uint32_t>(buckets[b][k] + 1);
        }
      }
    }
    if (!done) return std::nullopt;
  }
  return ph;
}

}  // namespace

PerfectHash build_perfect_hash(std::span<const std::string> keys) {
  // Duplicates must be refused first: they collide under every seed, and the loop below would
  // never end.
  std::unordered_set<std::string_view> distinct(keys.begin(), keys.end());
  if (distinct.size() != keys.size()) throw std::invalid_argument("duplicate asset key");
  for (std::uint64_t seed = 0;; ++seed) {
    if (auto ph = try_seed(keys, seed)) return std::move(*ph);
  }
}

}  // namespace ctxgen
