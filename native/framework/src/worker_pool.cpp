/*
 * Runs posted tasks on at least two threads, which take them from the front of one queue guarded
 * by a mutex. Stopping joins the threads.
 */
#include "fw/worker_pool.h"

#include <algorithm>

#include "fw/guard.h"

namespace fw {

WorkerPool::WorkerPool(unsigned threads) {
  threads = std::max(threads, 2u);
  threads_.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) {
    threads_.emplace_back([this](std::stop_token stop) { work(stop); });
  }
}

WorkerPool::~WorkerPool() {
  stop();
}

void WorkerPool::stop() {
  for (auto& thread : threads_) thread.request_stop();
  ready_.notify_all();
  threads_.clear();  // joins
  // After a stop request the wait in work() still yields queued tasks, so what is cleared here was
  // posted after the workers had left.
  std::lock_guard lock(mutex_);
  tasks_.clear();
}

void WorkerPool::post(std::move_only_function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  ready_.notify_one();
}

void WorkerPool::work(std::stop_token stop) {
  for (;;) {
    std::move_only_function<void()> task;
    {
      std::unique_lock lock(mutex_);
      if (!ready_.wait(lock, stop, [this] { return !tasks_.empty(); })) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    run_guarded("Worker task", task);
  }
}

}  // namespace fw
