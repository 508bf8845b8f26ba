// ctxgen: build-time generator of the compiled context.
//
//   ctxgen assets --dist DIR --out-dir DIR --name NAME --function [NS::]NAME
//                 [--quality 0-11] [--threads N] [--listing]
//
// turns a web build folder into the embedded asset table (see asset_emit.h for the outputs).
//
//   ctxgen acl --config DIR --out-dir DIR --name NAME --function [NS::]NAME [--dump FILE]
//
// resolves the capability, permission and scope sources into the command gate's tables (see
// acl_command.h).
#include <charconv>
#include <iostream>
#include <map>
#include <string>
#include <string_view>

#include "acl_command.h"
#include "asset_build.h"
#include "asset_emit.h"

namespace {

int usage() {
  std::cerr << "usage: ctxgen assets --dist DIR --out-dir DIR --name NAME --function [NS::]NAME\n"
               "                     [--quality 0-11] [--threads N] [--listing]\n"
               "       ctxgen acl --config DIR --out-dir DIR --name NAME --function [NS::]NAME\n"
               "                  [--dump FILE]\n";
  return 2;
}

bool parse_int(const std::string& text, int& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end;
}

int run_assets(int argc, char** argv) {
  std::map<std::string, std::string, std::less<>> values;
  bool listing = false;
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--listing") {
      listing = true;
    } else if (arg.starts_with("--") && i + 1 < argc) {
      values[std::string(arg.substr(2))] = argv[++i];
    } else {
      return usage();
    }
  }
  for (const char* required : {"dist", "out-dir", "name", "function"}) {
    if (!values.contains(required) || values[required].empty()) return usage();
  }
  ctxgen::BuildOptions build;
  if (auto q = values.find("quality"); q != values.end()) {
    if (!parse_int(q->second, build.quality) || build.quality < 0 || build.quality > 11) {
      return usage();
    }
  }
  if (auto t = values.find("threads"); t != values.end()) {
    int threads = 0;
    if (!parse_int(t->second, threads) || threads < 0) return usage();
    build.threads = static_cast<unsigned>(threads);
  }

  auto table = ctxgen::build_asset_table(values["dist"], build);
  if (!table) {
    std::cerr << "ctxgen: " << table.error() << "\n";
    return 1;
  }
  const ctxgen::EmitOptions emit{values["out-dir"], values["name"], values["function"], listing};
  if (auto written = ctxgen::emit_asset_table(*table, emit); !written) {
    std::cerr << "ctxgen: " << written.error() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string_view command = argv[1];
  try {
    if (command == "assets") return run_assets(argc, argv);
    if (command == "acl") return ctxgen::acl::run_command(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "ctxgen: " << e.what() << "\n";
    return 1;
  }
  return usage();
}
