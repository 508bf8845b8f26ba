// Cancels one run of the calling window by the id the page gave it (`run_bin`'s `runId`, the
// shell's `runId` option): a queued run never starts, a running one is killed with its process
// group. A window reaches only its own runs.
#include <nlohmann/json.hpp>

#include "commands/registry.h"
#include "fw/args.h"
#include "fw/process.h"

namespace vantorel {
namespace {

// True when the window had a run of that id waiting or running; false when it has ended already
// or never was (a cancel racing the end does nothing).
const Registered kCancelRun("cancel_run", fw::Thread::Main,
                            [](fw::Services& services,
                               const fw::Call& call) -> fw::Result<nlohmann::json> {
                              const auto id = FW_TRY(fw::Args(call).get<std::string>("runId"));
                              return services.processes.cancel(call.window_label(), id);
                            });

}  // namespace
}  // namespace vantorel
