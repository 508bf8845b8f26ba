/*
 * Connects the application to the global logger in both directions. `setup` gathers the sinks that
 * the settings ask for (stdout, a file in the log folder, events to the pages) and starts the
 * logger with them. The `log` command takes a record from a page and writes it to that same
 * logger, so with page events switched on it also comes back as an event.
 */
#include "fw/plugins/log_plugin.h"

#include <fmt/format.h>

#include "fw/app.h"

namespace fw {

Status LogPlugin::setup(App& app) {
  auto& logger = log::Logger::global();
  logger.set_max_level(settings_.max_level);
  if (settings_.clock) logger.set_clock(settings_.clock);
  const auto clock = settings_.clock ? settings_.clock : log::Clock(std::chrono::system_clock::now);

  std::vector<std::shared_ptr<log::Sink>> sinks;
  if (settings_.to_stdout) sinks.push_back(log::make_stdout_sink());
  if (settings_.to_log_folder) {
    const auto& folder = app.folders().app_log;
    const auto name =
        settings_.file_name.empty() ? app.context().package.name : settings_.file_name;
    // Rotation works on the same folder and name as the file sink below, so it has to be done
    // before that sink is made.
    if (auto rotated = log::rotate_log_file(folder, name, settings_.max_file_size, clock);
        !rotated) {
      return fail(rotated.error());
    }
    auto file = log::make_file_sink(folder / (name + ".log"));
    if (!file) return fail(file.error());
    sinks.push_back(std::move(*file));
  }
  if (settings_.to_pages) {
    // The sink keeps a reference to `app`, so `app` must outlive it.
    sinks.push_back(log::make_callback_sink([&app](const log::Record& record) {
      app.events().emit(kLogRecordEvent,
                        {{"message", record.message}, {"level", static_cast<int>(record.level)}});
    }));
  }
  // Reached only when every requested sink was made; a failure above returns before any sink is
  // handed over.
  logger.start(std::move(sinks));
  return {};
}

LogPlugin::LogPlugin(LogSettings settings) : settings_(std::move(settings)) {
  commands_.add("log", Thread::Main, [](const Call& call) -> Result<nlohmann::json> {
    const Args args(call);
    const auto level = FW_TRY(args.get_or<int>("level", 3));
    auto message = FW_TRY(args.get_or<std::string>("message", {}));
    const auto location = FW_TRY(args.optional<std::string>("location"));
    // Checked before the cast to the enum: 0 and 6 are refused, and a call without a level gets 3.
    if (level < 1 || level > 5) return fail(fmt::format("invalid log level {}", level));
    auto target = std::string("webview");
    if (location) target += ":" + *location;
    log::Logger::global().write(static_cast<log::Level>(level), target, std::move(message));
    return nullptr;
  });
}

}  // namespace fw
