/*
 * Runs a caller's builder function on a temporary thread and waits for its outcome. The builder
 * and its result travel in one Job on the caller's stack, which stays alive because the caller
 * joins before reading it.
 */
#include "context_thread.h"

#include <pthread.h>

#include <cstring>
#include <optional>

namespace vantorel {
namespace {

constexpr std::size_t kStackSize = 8 * 1024 * 1024;

struct Job {
  std::function<fw::Result<fw::Context>()> make;
  // Empty after the join means make threw; a failure that make returned is kept inside.
  std::optional<fw::Result<fw::Context>> result;
};

void* run_job(void* data) {
  auto* job = static_cast<Job*>(data);
  try {
    job->result = job->make();
  } catch (...) {
    job->result.reset();  // reported as a panic by the caller
  }
  return nullptr;
}

}  // namespace

fw::Result<fw::Context> build_context_on_thread(std::function<fw::Result<fw::Context>()> make) {
  Job job{std::move(make), std::nullopt};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kStackSize);
  pthread_t thread;
  // pthread_create returns its error number instead of setting errno.
  const int error = pthread_create(&thread, &attributes, run_job, &job);
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    return fw::fail(std::string("unable to create thread with 8MiB stack: ") +
                    std::strerror(error));
  }
  pthread_setname_np(thread, "gen-context");
  pthread_join(thread, nullptr);
  if (!job.result) return fw::fail("creating the generated context panicked");
  return std::move(*job.result);
}

}  // namespace vantorel
