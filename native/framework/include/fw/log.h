#pragma once
// Levelled log facade shared by the framework, its plugins, the program and the pages.
// Records written before any sink exists are held and handed to the first sinks when the
// log plugin starts, so the very first line of a start is never lost.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "fw/result.h"

namespace fw::log {

enum class Level { Error = 1, Warn, Info, Debug, Trace };

struct Record {
  Level level;
  std::string target;
  std::string message;
  std::chrono::system_clock::time_point time;
};

using Clock = std::function<std::chrono::system_clock::time_point()>;

std::string_view level_name(Level level);  // "ERROR", "WARN", ...
// "[2025-01-31][14:05:09][target][INFO] message", times in UTC. Control characters of the target
// and the message are escaped, so one record is always one line, whatever a value held.
std::string format_record(const Record& record);
// Writes C0 controls, DEL, C1 controls and the Unicode line and paragraph separators as escapes
// ("\n", "\r", "\t", "\x1b", "\u2028", ...); everything else stays as it is.
std::string escape_controls(std::string_view text);

class Sink {
 public:
  virtual ~Sink() = default;
  virtual void write(const Record& record, std::string_view line) = 0;
};

class Logger {
 public:
  static Logger& global();

  // Records above this level are dropped at the source.
  void set_max_level(Level level);
  Level max_level() const;
  void set_clock(Clock clock);

  // Installs the sinks and replays held records into them.
  void start(std::vector<std::shared_ptr<Sink>> sinks);
  // Drops sinks and held records (tests).
  void reset();

  // A record written from inside a sink on the same thread (a sink that logs) is written after
  // the record being delivered; what that record in turn writes is dropped, so a sink can never
  // make the logger loop or deadlock.
  void write(Level level, std::string_view target, std::string message);

 private:
  void deliver_locked(const Record& record);

  mutable std::mutex mutex_;
  // Read on every write without the lock: the filter is the cheap first test.
  std::atomic<Level> max_level_ = Level::Trace;
  Clock clock_;
  bool started_ = false;
  std::vector<std::shared_ptr<Sink>> sinks_;
  std::vector<Record> held_;
  std::vector<Record> deferred_;
};

inline void error(std::string_view target, std::string message) {
  Logger::global().write(Level::Error, target, std::move(message));
}
inline void warn(std::string_view target, std::string message) {
  Logger::global().write(Level::Warn, target, std::move(message));
}
inline void info(std::string_view target, std::string message) {
  Logger::global().write(Level::Info, target, std::move(message));
}
inline void debug(std::string_view target, std::string message) {
  Logger::global().write(Level::Debug, target, std::move(message));
}
inline void trace(std::string_view target, std::string message) {
  Logger::global().write(Level::Trace, target, std::move(message));
}

// Moves an oversized log file aside before a new one is begun. A file strictly larger than
// max_bytes goes to "<name>_YYYY-MM-DD_HH-MM-SS.log" (UTC); a file already holding that name
// is first moved to the same name plus ".bak". Rotated files are never removed. Creates the
// folder when it is missing.
Status rotate_log_file(const std::filesystem::path& folder, std::string_view name,
                       std::uintmax_t max_bytes, const Clock& clock);

// Sinks used by the log plugin.
std::shared_ptr<Sink> make_stdout_sink();
Result<std::shared_ptr<Sink>> make_file_sink(const std::filesystem::path& file);
std::shared_ptr<Sink> make_callback_sink(std::function<void(const Record&)> callback);

}  // namespace fw::log
