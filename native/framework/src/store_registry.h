#pragma once
// The process-wide side of the key-value store: the one store per file and the thread that
// writes changed stores once they have been quiet for their delay.
#include <chrono>
#include <memory>

namespace fw {
class Store;
}

namespace fw::store_registry {

// (Re)starts the quiet-time countdown of `store`; when it runs out the store is written.
void schedule_save(std::shared_ptr<Store> store, std::chrono::milliseconds delay);

}  // namespace fw::store_registry
