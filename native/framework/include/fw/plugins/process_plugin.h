#pragma once
// The process command group: `exit` ends the loop with a status; `restart` ends it and asks the
// program to start itself again, which it does with `relaunch` once the application is gone
// (windows closed, plugins flushed).
#include "fw/plugin.h"
#include "fw/result.h"

namespace fw {

class ProcessPlugin : public Plugin {
 public:
  ProcessPlugin();
  std::string_view name() const override { return "process"; }
  Status setup(App& app) override;

 private:
  App* app_ = nullptr;
};

// True once a page asked for a restart.
bool restart_requested();

// Replaces the process with a new start of the same program with the same arguments. Returns
// only when that failed.
Status relaunch();

}  // namespace fw
