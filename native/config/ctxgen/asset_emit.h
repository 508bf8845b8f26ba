#pragma once
// Writes a built asset table as sources for the program: "<name>.cpp" (the table), "<name>.h"
// (the function's declaration), "<name>.S" (one .incbin of "<name>.bin", all streams back to back,
// placed in the read-only section) and, on request, "<name>.txt", a readable listing.
#include <expected>
#include <filesystem>
#include <string>

#include "asset_build.h"

namespace ctxgen {

struct EmitOptions {
  std::filesystem::path out_dir;
  std::string name;      // file stem of the outputs; also names the data symbol
  std::string function;  // may be qualified: "ns::table" is emitted inside namespace ns
  bool listing = false;
};

std::expected<void, std::string> emit_asset_table(const BuiltTable& table,
                                                  const EmitOptions& options);

// A C++ string literal of exactly these bytes.
std::string cpp_literal(std::string_view bytes);

}  // namespace ctxgen
