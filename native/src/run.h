#pragma once

namespace vantorel {

// Starts the program and runs its event loop; ends the process when the loop ends.
[[noreturn]] void run();

}  // namespace vantorel
