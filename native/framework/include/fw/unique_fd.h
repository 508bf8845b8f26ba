#pragma once
// The one owner of a file descriptor: closes it exactly once, moves but never copies.
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <utility>

namespace fw {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Closes what it holds and takes `fd` (-1: nothing).
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  // Closes now and gives 0 or the errno of close(2), which is where a delayed write error shows
  // up. The descriptor is gone either way.
  int close() {
    if (::close(std::exchange(fd_, -1)) != 0) return errno;
    return 0;
  }
  // Gives the descriptor up without closing it.
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_ = -1;
};

// Both ends of a pipe, each closed on exec.
struct PipeFds {
  UniqueFd read;
  UniqueFd write;
};
// 0 or the errno of pipe2(2).
int make_pipe(PipeFds& pipe, int flags = 0);

// write(2) to a pipe: a reader that has gone is the failure EPIPE, never the SIGPIPE that would
// end the whole program.
ssize_t write_to_pipe(int fd, const void* data, std::size_t size);

}  // namespace fw
