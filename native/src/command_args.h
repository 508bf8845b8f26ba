#pragma once
// Reads a command's named arguments out of the call's JSON object. A missing or ill-typed
// argument gives the text the page receives unchanged.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fw/result.h"

namespace vantorel {

class CommandArgs {
 public:
  CommandArgs(std::string_view command, const nlohmann::json& args)
      : command_(command), args_(args) {}

  fw::Result<std::string> text(std::string_view key) const;
  fw::Result<std::vector<std::string>> texts(std::string_view key) const;
  // Absent or null: no value.
  fw::Result<std::optional<std::string>> optional_text(std::string_view key) const;

 private:
  const nlohmann::json* member(std::string_view key) const;
  std::string error(std::string_view key, std::string_view cause) const;
  std::string missing(std::string_view key) const;

  std::string_view command_;
  const nlohmann::json& args_;
};

}  // namespace vantorel
