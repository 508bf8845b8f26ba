#pragma once
// No exception ends the program. Command bodies, worker tasks, main-thread tasks and the
// framework's callbacks run through here: a throw (std::bad_alloc included) becomes one error
// record in the log and a plain failure text for whoever waits for an answer, and the program
// goes on.
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "fw/result.h"

namespace fw {

// Call inside a catch block only: logs the exception being handled as "<what> failed: <cause>"
// and returns that text. Never throws.
std::string caught_failure(std::string_view what) noexcept;

// Runs `body`, which answers a Result or a Status; a throw becomes its failure.
template <class F>
auto guarded(std::string_view what, F&& body) noexcept -> std::invoke_result_t<F> {
  try {
    return std::forward<F>(body)();
  } catch (...) {
    return fail(caught_failure(what));
  }
}

// Runs a task that answers nothing; a throw is logged and goes no further.
template <class F>
void run_guarded(std::string_view what, F&& task) noexcept {
  try {
    std::forward<F>(task)();
  } catch (...) {
    (void)caught_failure(what);
  }
}

}  // namespace fw
