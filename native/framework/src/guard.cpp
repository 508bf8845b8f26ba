#include "fw/guard.h"

#include <exception>
#include <new>

#include "fw/log.h"

namespace fw {

std::string caught_failure(std::string_view what) noexcept {
  try {
    std::string cause;
    try {
      throw;
    } catch (const std::bad_alloc&) {
      cause = "out of memory";
    } catch (const std::exception& error) {
      cause = error.what();
    } catch (...) {
      cause = "unknown error";
    }
    std::string text = std::string(what) + " failed: " + cause;
    try {
      log::error("fw::guard", text);
    } catch (...) {
      // The log could not take the record either; the answer still goes out.
    }
    return text;
  } catch (...) {
    // Short enough to need no allocation.
    return "out of memory";
  }
}

}  // namespace fw
