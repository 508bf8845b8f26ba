#pragma once
// The autostart command group: starting the program at login through an XDG autostart entry,
// $XDG_CONFIG_HOME/autostart/<identifier>.desktop, that runs the program without arguments.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "fw/plugin.h"
#include "fw/result.h"

namespace fw {

// One argument as the Exec key of a desktop entry must hold it: "%" doubled, quoted when it
// holds a reserved character, and then escaped as any string value of the file.
std::string desktop_exec_argument(std::string_view argument);

// The text of the entry that starts `program` (an absolute path) at login.
std::string autostart_entry(std::string_view name, std::string_view program);

class AutostartEntry {
 public:
  // `folder` is the autostart folder; the entry is named after `identifier`.
  AutostartEntry(std::filesystem::path folder, std::string_view identifier, std::string name,
                 std::string program);

  const std::filesystem::path& path() const { return path_; }
  // Writes the entry in one step: a reader sees the old file or the whole new one.
  Status enable() const;
  Status disable() const;
  // True when the entry exists and neither hides nor switches itself off.
  bool enabled() const;

 private:
  std::filesystem::path folder_;
  std::filesystem::path path_;
  std::string name_;
  std::string program_;
};

class AutostartPlugin : public Plugin {
 public:
  AutostartPlugin();
  std::string_view name() const override { return "autostart"; }
  Status setup(App& app) override;

 private:
  std::shared_ptr<const AutostartEntry> entry_;
};

}  // namespace fw
