// picture-info PATH: prints the program's answer about one picture (pictures/picture_answer.h)
// as one line of JSON. The program runs it for camera raw files, whose library (LibRaw) it
// does not load itself: whatever a hostile file does to it ends here, within a bound of memory
// and time.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "pictures/camera_raw_info.h"
#include "pictures/picture_answer.h"

namespace {

// Reading a header takes a few megabytes and milliseconds; far more means a hostile file.
constexpr rlim_t kMaxAddressSpace = rlim_t{1} << 30;
constexpr unsigned kMaxSeconds = 10;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: picture-info PATH\n");
    return 2;
  }
  const rlimit memory{kMaxAddressSpace, kMaxAddressSpace};
  ::setrlimit(RLIMIT_AS, &memory);
  ::alarm(kMaxSeconds);
  const auto answer = vantorel::pictures::to_answer(vantorel::pictures::read_picture_info(argv[1]));
  const std::string line = answer.dump() + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
