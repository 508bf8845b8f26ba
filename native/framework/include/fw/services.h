#pragma once
// What the program's own command bodies use of the running application. Bodies that handle no
// window need nothing more than this header: no GTK or WebKit comes with it. The few that do
// handle windows reach the application through `app` and include fw/app.h themselves.
#include "fw/command.h"

namespace fw {

class App;
class EventBus;
class InstallationSettings;
class WorkerPool;
namespace process {
class Runner;
}
struct Context;
struct Folders;

struct Services {
  const Context& context;
  const Folders& folders;
  const InstallationSettings& settings;
  WorkerPool& workers;
  // Tool runs: queued for the processors, never on the worker pool (main thread only).
  process::Runner& processes;
  EventBus& events;
  // Only for bodies that handle windows (null where no application runs, as in tests).
  App* app;
};

// The program's own commands (names without "plugin:"): open to every window, no gate.
using ProgramCommands = CommandTable<Services&>;

}  // namespace fw
