#pragma once
// The start of a child, shared by every way of running one (fw/process.h).
#include <sys/types.h>

#include <cstdint>

#include "fw/process.h"
#include "fw/unique_fd.h"

namespace fw::process {

// Descriptors that become the child's standard streams; -1: /dev/null.
struct Streams {
  int in = -1;
  int out = -1;
  int err = -1;
};

enum class Group {
  Ours,     // stays in this program's process group
  Own,      // a process group of its own, so its whole tree can be ended at once
  Session,  // a session of its own: it outlives us and no terminal signal of ours reaches it
};

Result<pid_t> spawn(const Spec& spec, const Streams& streams, Group group);

// A pipe whose both ends close on exec; 0 or the errno of pipe2(2).
int open_pipe(UniqueFd& read, UniqueFd& write);

// Reaps `pid` through the main loop once it ends, so no zombie stays behind.
void reap_when_ended(pid_t pid);

// A descriptor of the child `pid` (pidfd_open(2)), readable once it has ended; -1 where the
// system has none. Taken before anything can reap the child, it surely names that child.
int open_process_descriptor(pid_t pid);

// Gives the child `pid` its data limit (Limits::memory), never above the one this program runs
// under; 0 or the errno. posix_spawn returns once the child runs the new program, so the limit
// holds from the program's first steps, well before it reads any input.
int limit_memory(pid_t pid, std::uint64_t bytes);

}  // namespace fw::process
