#include "run.h"

#include <cstdio>
#include <cstdlib>

#include "app_context.h"
#include "context_thread.h"
#include "dispatcher.h"
#include "fw/app.h"
#include "fw/log.h"
#include "fw/plugins/log_plugin.h"
#include "log_target.h"
#include "run_events.h"
#include "setup.h"

namespace vantorel {
namespace {

[[noreturn]] void stop(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::exit(101);
}

fw::LogSettings log_settings() {
  fw::LogSettings settings;
  settings.max_level = fw::log::Level::Debug;
  settings.to_stdout = true;
  settings.to_log_folder = true;  // named after the product: Vantorel.log
  settings.to_pages = true;
  settings.max_file_size = 5'242'880;
  return settings;
}

}  // namespace

void run() {
  fw::log::info(kLogTarget, "Starting Vantorel");

  fw::Builder builder;
  builder.plugin(std::make_unique<fw::LogPlugin>(log_settings()));
  builder.invoke_handler(dispatch_command).setup(setup_app);

  auto context = build_context_on_thread(create_app_context);
  if (!context) stop(context.error());

  auto app = builder.build(std::move(*context));
  if (!app) stop("error while running application: " + app.error());

  const int status = (*app)->run(run_event_handler);
  app->reset();
  std::exit(status);
}

}  // namespace vantorel
