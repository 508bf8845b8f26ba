#include "fw/unique_fd.h"

#include <fcntl.h>

#include <cerrno>

namespace fw {

int make_pipe(PipeFds& pipe, int flags) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | flags) != 0) return errno;
  pipe.read.reset(ends[0]);
  pipe.write.reset(ends[1]);
  return 0;
}

}  // namespace fw
