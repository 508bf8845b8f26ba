#pragma once
// What the program's command bodies use of an application, for tests that run them without one:
// folders and installation settings of the test's choosing, and no windows.
#include "fw/context.h"
#include "fw/event_bus.h"
#include "fw/folders.h"
#include "fw/installation_settings.h"
#include "fw/process.h"
#include "fw/services.h"
#include "fw/worker_pool.h"

namespace fw::testing {

class TestServices {
 public:
  explicit TestServices(WorkerPool& workers, InstallationSettings settings = {},
                        Folders folders = {})
      : folders_(std::move(folders)),
        settings_(std::move(settings)),
        services_{context_, folders_, settings_, workers, processes_, events_, nullptr} {}
  TestServices(const TestServices&) = delete;
  TestServices& operator=(const TestServices&) = delete;

  Services& operator*() { return services_; }
  // The compiled configuration the bodies see; empty (no access tables) until a test fills it.
  Context& context() { return context_; }
  EventBus& events() { return events_; }
  process::Runner& processes() { return processes_; }

 private:
  Context context_;
  Folders folders_;
  InstallationSettings settings_;
  EventBus events_;
  process::Runner processes_;
  Services services_;
};

}  // namespace fw::testing
