#include "fw/log.h"

#include <fmt/format.h>

#include <exception>

namespace fw::log {

namespace {

// The logger whose sinks this thread is currently feeding, so a sink that logs is caught
// before it tries to take the lock its own caller holds.
thread_local const Logger* t_delivering = nullptr;
// Set while deferred records are written: whatever they cause is dropped.
thread_local bool t_draining = false;

struct DeliveringScope {
  explicit DeliveringScope(const Logger* logger) : previous(t_delivering) { t_delivering = logger; }
  ~DeliveringScope() { t_delivering = previous; }
  DeliveringScope(const DeliveringScope&) = delete;
  DeliveringScope& operator=(const DeliveringScope&) = delete;
  const Logger* previous;
};

}  // namespace

std::string_view level_name(Level level) {
  switch (level) {
    case Level::Error:
      return "ERROR";
    case Level::Warn:
      return "WARN";
    case Level::Info:
      return "INFO";
    case Level::Debug:
      return "DEBUG";
    case Level::Trace:
      return "TRACE";
  }
  return "TRACE";
}

std::string escape_controls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7f) {
      switch (byte) {
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        default:
          out += fmt::format("\\x{:02x}", byte);
      }
      continue;
    }
    // C1 controls (U+0080..U+009F, NEL among them) and U+2028/U+2029 end a line for some readers.
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (byte == 0xc2 && next >= 0x80 && next <= 0x9f) {
      out += fmt::format("\\u{:04x}", next);
      ++i;
      continue;
    }
    if (byte == 0xe2 && next == 0x80 && i + 2 < text.size() &&
        (static_cast<unsigned char>(text[i + 2]) == 0xa8 ||
         static_cast<unsigned char>(text[i + 2]) == 0xa9)) {
      out += static_cast<unsigned char>(text[i + 2]) == 0xa8 ? "\\u2028" : "\\u2029";
      i += 2;
      continue;
    }
    out.push_back(text[i]);
  }
  return out;
}

std::string format_record(const Record& record) {
  using namespace std::chrono;
  const auto seconds = floor<std::chrono::seconds>(record.time);
  const auto day = floor<days>(seconds);
  const year_month_day date{day};
  const hh_mm_ss time{seconds - day};
  return fmt::format("[{:04}-{:02}-{:02}][{:02}:{:02}:{:02}][{}][{}] {}", int{date.year()},
                     unsigned{date.month()}, unsigned{date.day()}, time.hours().count(),
                     time.minutes().count(), time.seconds().count(), escape_controls(record.target),
                     level_name(record.level), escape_controls(record.message));
}

Logger& Logger::global() {
  static Logger logger;
  return logger;
}

void Logger::set_max_level(Level level) {
  max_level_.store(level, std::memory_order_relaxed);
}

Level Logger::max_level() const {
  return max_level_.load(std::memory_order_relaxed);
}

void Logger::set_clock(Clock clock) {
  std::lock_guard lock(mutex_);
  clock_ = std::move(clock);
}

void Logger::start(std::vector<std::shared_ptr<Sink>> sinks) {
  std::lock_guard lock(mutex_);
  sinks_ = std::move(sinks);
  started_ = true;
  // Replayed under the lock, so no record written meanwhile can overtake the held ones.
  auto held = std::move(held_);
  held_.clear();
  for (const auto& record : held) deliver_locked(record);
}

void Logger::reset() {
  std::lock_guard lock(mutex_);
  sinks_.clear();
  held_.clear();
  deferred_.clear();
  started_ = false;
}

void Logger::write(Level level, std::string_view target, std::string message) {
  if (level > max_level()) return;
  if (t_delivering == this) {
    // Called from one of our own sinks: the lock is already ours.
    if (t_draining) return;
    deferred_.push_back(Record{level, std::string(target), std::move(message),
                               clock_ ? clock_() : std::chrono::system_clock::now()});
    return;
  }
  std::lock_guard lock(mutex_);
  Record record{level, std::string(target), std::move(message),
                clock_ ? clock_() : std::chrono::system_clock::now()};
  if (!started_) {
    held_.push_back(std::move(record));
    return;
  }
  deliver_locked(record);
}

void Logger::deliver_locked(const Record& record) {
  DeliveringScope scope(this);
  const auto send = [this](const Record& one) {
    std::string line;
    try {
      line = format_record(one);
    } catch (const std::exception&) {
      return;
    }
    for (const auto& sink : sinks_) {
      // Logging is called from C callbacks; nothing a sink throws may leave here.
      try {
        sink->write(one, line);
      } catch (...) {
      }
    }
  };
  send(record);
  if (deferred_.empty()) return;
  t_draining = true;
  auto deferred = std::move(deferred_);
  deferred_.clear();
  for (const auto& one : deferred) send(one);
  t_draining = false;
}

}  // namespace fw::log
