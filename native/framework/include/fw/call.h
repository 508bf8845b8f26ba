#pragma once
// One page request: a command name, its JSON arguments, the window it came from and a one-shot
// answer. Answers may be given from any thread; they always reach the page on the main thread.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fw/result.h"

namespace fw {

// What the grants that let a plugin command through allow it to reach: entries of the plugin's
// own kinds (path entries, address entries, named commands), the plugin's global scope included.
struct CommandScope {
  std::vector<nlohmann::json> allow;
  std::vector<nlohmann::json> deny;
};

// The path patterns among scope entries: {"path": pattern} objects and plain pattern texts.
std::vector<std::string> path_patterns(const std::vector<nlohmann::json>& entries);

class Replier {
 public:
  virtual ~Replier() = default;
  virtual void resolve(const nlohmann::json& value) = 0;
  virtual void reject(const std::string& text) = 0;
};

class Call {
 public:
  Call(std::string command, nlohmann::json args, std::string window_label, std::string origin,
       std::shared_ptr<Replier> replier);
  Call(Call&&) noexcept = default;
  Call& operator=(Call&&) noexcept = default;
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;
  ~Call();

  // The whole key as the page sent it ("plugin:fs|read_file", "run_bin").
  const std::string& command() const { return command_; }
  // The command's own name: the part after "|" of a plugin command, else the whole key.
  std::string_view name() const;
  const nlohmann::json& args() const { return args_; }
  const std::string& window_label() const { return window_label_; }
  const std::string& origin() const { return origin_; }
  bool answered() const { return !replier_; }
  const CommandScope& scope() const { return scope_; }
  void set_scope(CommandScope scope) { scope_ = std::move(scope); }

  void resolve(nlohmann::json value);
  void reject(std::string text);
  // Resolves with the value (null for a Status) or rejects with the failure text.
  void settle(Result<nlohmann::json> result);
  void settle(Status status);

 private:
  std::string command_;
  nlohmann::json args_;
  std::string window_label_;
  std::string origin_;
  std::shared_ptr<Replier> replier_;
  CommandScope scope_;
};

}  // namespace fw
