/*
 * Turns the command line into a Job or into the message for the first thing wrong with it. One
 * pass over the arguments collects format, steps and paths. Whether there is exactly one input and
 * an output is checked only after the loop, so options and input may come in any order. The file
 * system is not touched here.
 */
#include "sips/arguments.h"

#include <charconv>
#include <string_view>

namespace standin::sips {
namespace {

// Whole degrees, any sign and size, as long as they make quarter turns.
fw::Result<int> quarter_turns(std::string_view text) {
  long long degrees = 0;
  const auto* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, degrees);
  // from_chars takes a leading minus but no plus sign or space. Text left over, as in "90x", shows
  // as `at` short of the end.
  if (text.empty() || error != std::errc() || at != end) {
    return fw::fail("rotation is not a whole number of degrees: " + std::string(text));
  }
  if (degrees % 90 != 0) {
    return fw::fail("rotation must be a multiple of 90 degrees: " + std::string(text));
  }
  // The remainder keeps the sign in C++, so 4 is added before the second one. -90 gives -1, then
  // 3, which is three turns clockwise; 450 gives 5, then 1.
  return static_cast<int>(((degrees / 90) % 4 + 4) % 4);
}

}  // namespace

fw::Result<Job> parse_arguments(const std::vector<std::string>& arguments) {
  Job job;
  std::vector<std::string> inputs;
  std::optional<std::string> output;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Moves `i` onto the value, so the loop's own step then passes it. The value is taken as it
    // stands, even with a leading dash, which lets "-r -90" work.
    auto value = [&](std::string_view option) -> fw::Result<std::string> {
      if (i + 1 >= arguments.size()) return fw::fail(std::string(option) + " needs a value");
      return arguments[++i];
    };
    if (argument == "-s" || argument == "--setProperty") {
      auto key = value(argument);
      if (!key) return fw::fail(key.error());
      if (*key != "format") return fw::fail("property not supported: " + *key);
      // This option takes two values, the property and its setting, so `value` is called twice.
      auto format = value("-s format");
      if (!format) return fw::fail(format.error());
      if (*format == "png") {
        job.format = "png";
      } else if (*format == "jpeg" || *format == "jpg") {
        // Both spellings become "jpeg", the name GdkPixbuf knows and encode compares with.
        job.format = "jpeg";
      } else {
        return fw::fail("format not supported: " + *format);
      }
    } else if (argument == "-r" || argument == "--rotate") {
      auto degrees = value(argument);
      if (!degrees) return fw::fail(degrees.error());
      auto turns = quarter_turns(*degrees);
      if (!turns) return fw::fail(turns.error());
      job.steps.emplace_back(Rotate{*turns});
    } else if (argument == "-f" || argument == "--flip") {
      auto axis = value(argument);
      if (!axis) return fw::fail(axis.error());
      if (*axis != "horizontal" && *axis != "vertical") {
        return fw::fail("flip must be horizontal or vertical: " + *axis);
      }
      job.steps.emplace_back(Flip{*axis == "horizontal"});
    } else if (argument == "--out" || argument == "-o") {
      auto path = value(argument);
      if (!path) return fw::fail(path.error());
      if (output) return fw::fail("--out given twice");
      output = *path;
    } else if (argument.starts_with("-") && argument.size() > 1) {
      return fw::fail("unknown option: " + argument);
    } else {
      inputs.push_back(argument);
    }
  }
  if (inputs.size() != 1) return fw::fail("exactly one input file is needed");
  if (!output || output->empty()) return fw::fail("--out OUTPUT is needed");
  job.input = inputs.front();
  job.output = *output;
  return job;
}

}  // namespace standin::sips
