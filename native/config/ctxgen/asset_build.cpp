/*
 * Packs the files below a folder into a table of Brotli streams, with script hashes and a
 * perfect-hash lookup over the keys. The files are listed and sorted first, and from then on each
 * is known by its index: workers draw indexes from a shared atomic counter and write only to the
 * slots of that index. Error text is the one thing they share under a mutex. Once all workers have
 * joined, the error is checked, and only then are the hashes gathered and the lookup built.
 */
#include "asset_build.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <thread>

#include "brotli_compress.h"
#include "html_scripts.h"
#include "policy_hash.h"

namespace ctxgen {
namespace {

namespace fs = std::filesystem;

// The key is the path below the folder with a leading slash: dist/js/app.js has the key
// "/js/app.js".
struct Source {
  std::string key;
  fs::path file;
};

std::expected<std::vector<Source>, std::string> list_files(const fs::path& dist) {
  std::error_code ec;
  if (!fs::is_directory(dist, ec)) return std::unexpected("not a folder: " + dist.string());
  std::vector<Source> sources;
  fs::recursive_directory_iterator it(dist, ec);
  // increment(ec) reports through `ec` instead of throwing. A listing that breaks off ends the
  // loop and is refused below, so no table is built from half a folder.
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    sources.push_back({"/" + it->path().lexically_relative(dist).generic_string(), it->path()});
  }
  if (ec) return std::unexpected("cannot list " + dist.string() + ": " + ec.message());
  // Byte order, so that the same folder always gives the same table.
  std::ranges::sort(sources, {}, &Source::key);
  return sources;
}

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::ostringstream bytes;
  // For an empty file this sets the fail bit on `bytes`, not on `in`, so the result is an empty
  // string and not an error.
  bytes << in.rdbuf();
  if (in.bad()) throw std::runtime_error("cannot read " + file.string());
  return std::move(bytes).str();
}

// Runs on a worker thread and reports failure by throwing. `script_hash` is written for .js files
// alone; left empty, it tells the caller that there is nothing to share.
BuiltAsset build_one(const Source& source, int quality, std::string* script_hash) {
  const std::string bytes = read_file(source.file);
  BuiltAsset asset;
  asset.key = source.key;
  asset.size = bytes.size();
  asset.stream = brotli_compress(bytes, quality);
  if (asset.key.ends_with(".html")) {
    // Hashes are taken from the uncompressed text. Those of inline scripts stay with their page,
    // while the hash of a .js file goes to the list for the whole table.
    for (const std::string& text : script_texts(bytes)) {
      asset.page_hashes.push_back(sha256_source(text));
    }
  }
  if (asset.key.ends_with(".js")) *script_hash = sha256_source(bytes);
  return asset;
}

}  // namespace

std::expected<BuiltTable, std::string> build_asset_table(const fs::path& dist,
                                                         const BuildOptions& options) {
  auto sources = list_files(dist);
  if (!sources) return std::unexpected(sources.error());

  const std::size_t n = sources->size();
  BuiltTable table;
  // Sized before a thread starts, so the vector never reallocates under the workers and each can
  // fill its own element without a lock.
  table.assets.resize(n);
  std::vector<std::string> script_hashes(n);

  // Files are independent, so they compress side by side; results land at their own index, so
  // the output does not depend on the number of threads.
  std::atomic<std::size_t> next{0};
  std::mutex error_mutex;
  std::string error;
  auto work = [&] {
    // The atomic increment hands out each index once. A file that fails does not stop the others.
    for (std::size_t i = next++; i < n; i = next++) {
      // An exception that left a thread function would end the program, so it is caught here and
      // kept as text. If several files fail, the one recorded first is reported.
      try {
        table.assets[i] = build_one((*sources)[i], options.quality, &script_hashes[i]);
      } catch (const std::exception& e) {
        const std::lock_guard lock(error_mutex);
        if (error.empty()) error = e.what();
      }
    }
  };
  unsigned threads = options.threads != 0 ? options.threads : std::thread::hardware_concurrency();
  // hardware_concurrency may return 0, which becomes 1. The upper bound is the number of files, so
  // 16 threads for 3 files become 3; for an empty folder it is raised to 1, because clamp needs a
  // lower bound not above the upper one.
  threads = static_cast<unsigned>(std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(n, 1)));
  {
    // The calling thread works too, so 4 threads means three started here. The block ends by
    // joining them, which is why `error` can be read after it without the lock.
    std::vector<std::jthread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
  }
  if (!error.empty()) return std::unexpected(error);

  // Walks in index order, which is key order, so the list of hashes does not depend on which
  // worker finished first.
  for (std::string& hash : script_hashes) {
    if (!hash.empty()) table.shared_hashes.push_back(std::move(hash));
  }
  std::vector<std::string> keys;
  keys.reserve(n);
  for (const BuiltAsset& asset : table.assets) keys.push_back(asset.key);
  table.lookup = build_perfect_hash(keys);
  return table;
}

}  // namespace ctxgen
