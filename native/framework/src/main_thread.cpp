#include "fw/main_thread.h"

#include <glib.h>

#include <atomic>
#include <thread>

#include "fw/guard.h"

namespace fw {
namespace {

std::atomic<std::thread::id> g_main_thread{};

gboolean run_task(gpointer data) {
  auto* task = static_cast<std::move_only_function<void()>*>(data);
  // An exception must not cross back into GLib.
  run_guarded("Main-thread task", *task);
  return G_SOURCE_REMOVE;
}

void free_task(gpointer data) {
  delete static_cast<std::move_only_function<void()>*>(data);
}

}  // namespace

void mark_main_thread() {
  g_main_thread = std::this_thread::get_id();
}

bool on_main_thread() {
  return g_main_thread.load() == std::this_thread::get_id();
}

void run_on_main(std::move_only_function<void()> task) {
  if (on_main_thread()) {
    run_guarded("Main-thread task", task);
    return;
  }
  // Always through a source of the default context: g_main_context_invoke would run the task
  // on this very thread whenever no loop happens to own the context.
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, run_task, new std::move_only_function<void()>(std::move(task)),
                        free_task);
  g_source_attach(source, g_main_context_default());
  g_source_unref(source);
}

}  // namespace fw
