#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "fw/log.h"
#include "fw/unique_fd.h"

namespace fw::log {

namespace {

class StdoutSink final : public Sink {
 public:
  void write(const Record&, std::string_view line) override {
    std::string text(line);
    text.push_back('\n');
    // One stdio call per record: stdio's own lock keeps lines whole.
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }
};

class FileSink final : public Sink {
 public:
  FileSink(std::filesystem::path path, UniqueFd fd) : path_(std::move(path)), fd_(std::move(fd)) {}

  void write(const Record&, std::string_view line) override {
    std::string text(line);
    text.push_back('\n');
    // A single write() on an O_APPEND descriptor lands as one piece, so lines of several
    // writers (threads or processes) never interleave.
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
      const ssize_t written = ::write(fd_.get(), data, left);
      if (written < 0) {
        if (errno == EINTR) continue;
        report_failure(errno);
        return;
      }
      data += written;
      left -= static_cast<std::size_t>(written);
    }
  }

 private:
  // The log cannot report its own failure; say it once on standard error instead of losing
  // every later record silently.
  void report_failure(int error) {
    if (failure_reported_.exchange(true)) return;
    std::fprintf(stderr, "cannot write log file %s: %s\n", path_.c_str(), std::strerror(error));
  }

  std::filesystem::path path_;
  UniqueFd fd_;
  std::atomic<bool> failure_reported_ = false;
};

class CallbackSink final : public Sink {
 public:
  explicit CallbackSink(std::function<void(const Record&)> callback)
      : callback_(std::move(callback)) {}
  void write(const Record& record, std::string_view) override { callback_(record); }

 private:
  std::function<void(const Record&)> callback_;
};

}  // namespace

std::shared_ptr<Sink> make_stdout_sink() {
  return std::make_shared<StdoutSink>();
}

Result<std::shared_ptr<Sink>> make_file_sink(const std::filesystem::path& file) {
  UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd) {
    return fail("cannot open log file " + file.string() + ": " + std::strerror(errno));
  }
  // A file an older version made readable by others becomes the user's alone.
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      ((info.st_mode & 077) != 0 && ::fchmod(fd.get(), info.st_mode & 0600) != 0)) {
    const int error = errno;
    return fail("cannot open log file " + file.string() + ": " +
                (S_ISREG(info.st_mode) ? std::strerror(error) : "not a regular file"));
  }
  return std::make_shared<FileSink>(file, std::move(fd));
}

std::shared_ptr<Sink> make_callback_sink(std::function<void(const Record&)> callback) {
  return std::make_shared<CallbackSink>(std::move(callback));
}

}  // namespace fw::log
