/*
 * Turns the command line into one run: the options are gathered as name and value pairs, the
 * sources are loaded and resolved, and the tables are handed to emit. Each stage starts only if
 * the one before succeeded. Messages go to standard error; the status is 2 for wrong usage, 1 for
 * a failed stage and 0 otherwise.
 */
#include "acl_command.h"

#include <iostream>
#include <map>
#include <string>
#include <string_view>

#include "acl_emit.h"

namespace ctxgen::acl {
namespace {

int usage() {
  std::cerr << "usage: ctxgen acl --config DIR --out-dir DIR --name NAME --function [NS::]NAME\n"
               "                  [--dump FILE]\n";
  return 2;
}

}  // namespace

Result<Tables> build_tables(const std::filesystem::path& config_dir) {
  auto sources = load_sources(config_dir);
  if (!sources) return std::unexpected(sources.error());
  return resolve(*sources);
}

int run_command(int argc, char** argv) {
  std::map<std::string, std::string, std::less<>> values;
  // Starts at 2 because argv[1] is the subcommand. A repeated option keeps its last value.
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!arg.starts_with("--") || i + 1 >= argc) return usage();
    values[std::string(arg.substr(2))] = argv[++i];
  }
  for (const char* required : {"config", "out-dir", "name", "function"}) {
    if (!values.contains(required) || values[required].empty()) return usage();
  }
  for (const auto& [name, value] : values) {
    if (name != "config" && name != "out-dir" && name != "name" && name != "function" &&
        name != "dump") {
      return usage();
    }
  }
  auto tables = build_tables(values["config"]);
  if (!tables) {
    std::cerr << "ctxgen acl: " << tables.error() << "\n";
    return 1;
  }
  // An absent "--dump" becomes an empty path, which means no dump.
  const EmitOptions options{values["out-dir"], values["name"], values["function"],
                            values.contains("dump") ? values["dump"] : std::string()};
  if (auto written = emit(*tables, options); !written) {
    std::cerr << "ctxgen acl: " << written.error() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace ctxgen::acl
