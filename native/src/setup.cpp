#include "setup.h"

#include "fw/log.h"
#include "log_target.h"

namespace vantorel {

fw::Status setup_app(fw::App& app) {
  (void)app;
  fw::log::info(kLogTarget, "Setting up Vantorel");
  fw::log::info(kLogTarget, "Vantorel setup complete");
  return {};
}

}  // namespace vantorel
