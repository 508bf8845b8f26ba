#include "commands/registry.h"

namespace vantorel {

fw::ProgramCommands& program_commands() {
  // Made on first use: the files register their rows while the program loads, in any order.
  static fw::ProgramCommands commands;
  return commands;
}

}  // namespace vantorel
