#pragma once

namespace vantorel {

// The target every native record of the program carries.
inline constexpr const char* kLogTarget = "vantorel_lib";

}  // namespace vantorel
