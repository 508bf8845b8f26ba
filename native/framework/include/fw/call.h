#pragma once
// One page request: a command name, its JSON arguments, the window it came from and a one-shot
// answer. Answers may be given from any thread; they always reach the page on the main thread.
#include <cstddef>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "fw/http_response.h"
#include "fw/result.h"

namespace fw {

// What the grants that let a plugin command through allow it to reach: entries of the plugin's
// own kinds (path entries, address entries, named commands), the plugin's global scope included.
struct CommandScope {
  std::vector<nlohmann::json> allow;
  std::vector<nlohmann::json> deny;
};

// The raw bytes a page sent with a call on the binary path (a whole file to write), read once
// from the start by the command's body, on whichever thread runs it.
class CallBody {
 public:
  virtual ~CallBody() = default;
  // Fills the front of `into` and answers how much it filled; 0 at the end of the body.
  virtual Result<std::size_t> read(std::span<char> into) = 0;
};

// Raw bytes that answer a call on the binary path: held in memory, or a part of an open file
// that is read as it is sent.
using CallBytes = std::variant<std::string, std::shared_ptr<FileSpan>>;

// The path patterns among scope entries: {"path": pattern} objects and plain pattern texts.
std::vector<std::string> path_patterns(const std::vector<nlohmann::json>& entries);

class Replier {
 public:
  virtual ~Replier() = default;
  virtual void resolve(const nlohmann::json& value) = 0;
  virtual void reject(const std::string& text) = 0;
  // Only the binary path carries raw bytes back to the page.
  virtual bool takes_bytes() const { return false; }
  virtual void resolve_bytes(CallBytes) { reject("the answer holds raw bytes"); }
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
  // The bytes the page sent along on the binary path; null for a call of the JSON bridge.
  CallBody* body() const { return body_.get(); }
  void set_body(std::unique_ptr<CallBody> body) { body_ = std::move(body); }
  // Whether the call may be answered with raw bytes (it came by the binary path).
  bool takes_bytes() const { return replier_ && replier_->takes_bytes(); }

  void resolve(nlohmann::json value);
  void resolve_bytes(CallBytes bytes);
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
  std::unique_ptr<CallBody> body_;
};

}  // namespace fw
