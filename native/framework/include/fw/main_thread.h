#pragma once
// The GTK thread owns every window; work finished elsewhere comes back through here.
#include <functional>

namespace fw {

// Runs the task on the thread of the default main context: at once when called there,
// otherwise queued for the next loop iteration.
void run_on_main(std::move_only_function<void()> task);
bool on_main_thread();
// Records the calling thread as the main thread; the application does this before its loop.
void mark_main_thread();

}  // namespace fw
