// sips: converts, turns and mirrors one image (the option subset the program's pages use).
//   sips -s format png|jpeg|jpg INPUT --out OUTPUT
//   sips -r DEGREES INPUT --out OUTPUT
//   sips -f horizontal|vertical [-f ...] INPUT --out OUTPUT
#include <cstdio>
#include <string>
#include <vector>

#include "sips/arguments.h"
#include "sips/image_job.h"

int main(int argc, char** argv) {
  auto job = standin::sips::parse_arguments(std::vector<std::string>(argv + 1, argv + argc));
  if (!job) {
    std::fprintf(stderr,
                 "Error: %s\n"
                 "usage: sips [-s format png|jpeg] [-r DEGREES] [-f horizontal|vertical] INPUT "
                 "--out OUTPUT\n",
                 job.error().c_str());
    return 2;
  }
  if (auto done = standin::sips::run_job(*job); !done) {
    std::fprintf(stderr, "Error: %s\n", done.error().c_str());
    return 1;
  }
  std::printf("%s\n  %s\n", job->input.c_str(), job->output.c_str());
  return 0;
}
