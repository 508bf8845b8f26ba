#pragma once
// ctxgen acl --config DIR --out-dir DIR --name NAME --function [NS::]NAME [--dump FILE]
//
// Reads the access-control sources below DIR (permissions/, scopes/, capabilities/), checks and
// resolves them, and writes the tables (acl_emit.h). Any fault ends the run with status 1 and
// one line naming the file and the key.
#include <filesystem>

#include "acl_resolve.h"

namespace ctxgen::acl {

// Load and resolve: everything the command does short of writing files.
Result<Tables> build_tables(const std::filesystem::path& config_dir);

int run_command(int argc, char** argv);

}  // namespace ctxgen::acl
