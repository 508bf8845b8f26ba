#pragma once
// The command line of sips, for the options the pages use:
//   sips [-s format png|jpeg|jpg] [-r DEGREES] [-f horizontal|vertical]... INPUT --out OUTPUT
// Long forms --rotate, --flip and -o for --out are taken too. Turns and flips apply in the
// order given.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "fw/result.h"

namespace standin::sips {

// Clockwise quarter turns, 0 to 3.
struct Rotate {
  int quarter_turns;
};
// Mirrors left-right (horizontal) or top-bottom (vertical).
struct Flip {
  bool horizontal;
};
using Step = std::variant<Rotate, Flip>;

struct Job {
  std::optional<std::string> format;  // "png" or "jpeg"; none keeps the input's format
  std::vector<Step> steps;
  std::string input;
  std::string output;
};

fw::Result<Job> parse_arguments(const std::vector<std::string>& arguments);

}  // namespace standin::sips
