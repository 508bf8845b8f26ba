#pragma once
// Settings of one installation (endpoints, service keys, digests), kept out of the program so a
// deployment can point it elsewhere: a JSON object shipped beside the program, overridden value
// by value by a same-named file in the user's configuration folder. Read once at start.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "fw/result.h"

namespace fw {

class InstallationSettings {
 public:
  InstallationSettings();
  // Takes an already merged object (tests, fixtures); anything but an object counts as empty.
  explicit InstallationSettings(nlohmann::json settings);

  // A missing file counts as empty; an unreadable file, invalid JSON or a top level that is not
  // an object is an error naming the file. Objects merge key by key with the user's values
  // winning; any other value (arrays included) is replaced whole.
  static Result<InstallationSettings> load(const std::filesystem::path& resource_file,
                                           const std::filesystem::path& user_file);

  // The string at a dotted path such as "endpoints.content_server". Non-strings and empty
  // strings count as absent.
  std::optional<std::string> text(std::string_view dotted_path) const;
  const nlohmann::json& json() const { return settings_; }

 private:
  nlohmann::json settings_;
};

// Logs once per process, as one debug record, that the setting at `dotted_path` is not set: the
// service it names is simply off in this installation, which is no fault. Every place that
// leaves something out for want of a setting reports it here, so one unset setting is one
// record however many places use it.
void note_unset_setting(std::string_view dotted_path);

// "scheme://host[:port]" of an absolute http, https, ws or wss address: scheme and host in lower
// case, the scheme's default port left out, no user, path, query or fragment. Nothing for any
// other text.
std::optional<std::string> origin_of(std::string_view url);

}  // namespace fw
