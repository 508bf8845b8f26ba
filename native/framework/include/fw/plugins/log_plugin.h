#pragma once
// The log plugin: the level filter, the log file with its rotation at start, standard output,
// and every record handed to the pages as an event.
#include <cstdint>
#include <string>

#include "fw/log.h"
#include "fw/plugin.h"

namespace fw {

struct LogSettings {
  log::Level max_level = log::Level::Trace;
  bool to_stdout = true;
  bool to_log_folder = true;
  std::string file_name;  // empty: the product name
  bool to_pages = false;
  std::uintmax_t max_file_size = 40'000;
  log::Clock clock;  // empty: the system clock
};

inline constexpr const char* kLogRecordEvent = "log://log";

class LogPlugin : public Plugin {
 public:
  explicit LogPlugin(LogSettings settings);
  std::string_view name() const override { return "log"; }
  Status setup(App& app) override;

 private:
  LogSettings settings_;
};

}  // namespace fw
