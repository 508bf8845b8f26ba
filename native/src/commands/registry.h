#pragma once
// The program's own commands. Each file that holds a command's body registers its row here when
// the program loads:
//   const vantorel::Registered kRow("get_locale", fw::Thread::Main, get_locale);
// Names are matched whole and byte for byte; every window may call every one of them.
#include <string>

#include "fw/services.h"

namespace vantorel {

fw::ProgramCommands& program_commands();

struct Registered {
  Registered(std::string name, fw::Thread thread, fw::ProgramCommands::Body body) {
    program_commands().add(std::move(name), thread, std::move(body));
  }
  // A body that answers later (it takes the call over).
  Registered(std::string name, fw::ProgramCommands::LaterBody body) {
    program_commands().add_later(std::move(name), std::move(body));
  }
};

}  // namespace vantorel
