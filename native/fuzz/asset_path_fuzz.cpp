// The asset protocol's path handling (percent decoding, scope check, link resolution, byte
// ranges) on arbitrary request paths and Range headers, against a fixed folder:
//   <base>/allowed/        the scope ("$ROOT/allowed/**")
//   <base>/allowed/out     a link to the secret file
//   <base>/secret.txt      outside the scope
// A leading "@" in the input stands for <base>, so seeds can name real files. The input is
// "<path>" or "<path>\n<range header>".
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "fw/asset_protocol.h"
#include "fw/log.h"
#include "fw/percent_decode.h"
#include "sandbox.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSecret = "SECRET-CONTENT-NEVER-SERVED";
constexpr std::string_view kPicture = "0123456789abcdefghijklmnopqrstuvwxyz";

struct Fixture {
  fs::path base;
  fw::PathScope scope;

  Fixture() : base(fuzz::run_sandbox("asset-fuzz")) {
    // Refusals are logged; with no sink started they would pile up in memory input by input.
    fw::log::Logger::global().start({});
    fs::create_directories(base / "allowed" / "sub");
    std::ofstream(base / "allowed" / "a.png") << kPicture;
    std::ofstream(base / "allowed" / "sub" / "b.txt") << kPicture.substr(0, 10);
    std::ofstream(base / "allowed" / "empty.txt");
    std::ofstream(base / "secret.txt") << kSecret;
    fs::create_symlink(base / "secret.txt", base / "allowed" / "out");
    fs::create_symlink("../secret.txt", base / "allowed" / "sub" / "up");
    scope = fw::PathScope({"$ROOT/allowed/**"}, {}, {{"ROOT", base}});
  }
};

std::optional<std::string> header(const fw::HttpResponse& response, std::string_view name) {
  for (const auto& [key, value] : response.headers) {
    if (key == name) return value;
  }
  return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Fixture fixture;
  std::string input(reinterpret_cast<const char*>(data), size);
  std::optional<std::string> range;
  if (const auto newline = input.find('\n'); newline != std::string::npos) {
    range = input.substr(newline + 1);
    input.resize(newline);
  }
  if (input.starts_with('@')) input = fixture.base.string() + input.substr(1);

  const std::string decoded = fw::percent_decode(input);
  if (decoded.size() > input.size()) fuzz::violated("decoding made the path longer");
  if (input.find('%') == std::string::npos && decoded != input) {
    fuzz::violated("decoding changed a path without escapes");
  }

  const auto response = fw::serve_local_file(
      fixture.scope, input, range ? std::optional<std::string_view>(*range) : std::nullopt);
  if (response.status != 200 && response.status != 206) return 0;
  if (response.body.find("SECRET") != std::string::npos) {
    fuzz::violated("served a file outside the scope");
  }
  if (std::string_view(kPicture).find(response.body) == std::string_view::npos) {
    fuzz::violated("served bytes that are in no allowed file");
  }
  if (response.status == 206) {
    const auto content_range = header(response, "Content-Range");
    if (!content_range) fuzz::violated("partial answer without Content-Range");
    unsigned long long first = 0, last = 0, total = 0;
    if (std::sscanf(content_range->c_str(), "bytes %llu-%llu/%llu", &first, &last, &total) != 3 ||
        first > last || last >= total || response.body.size() != last - first + 1) {
      fuzz::violated("Content-Range does not match the body: " + *content_range);
    }
  }
  return 0;
}
