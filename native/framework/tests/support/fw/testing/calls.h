#pragma once
// Page calls for native tests, run the way the application runs them: through the command's row
// (on the main thread or a worker of the recorder's pool), answered through the main loop.
#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "fw/call.h"
#include "fw/plugin.h"
#include "fw/result.h"
#include "fw/services.h"
#include "fw/worker_pool.h"

namespace fw::testing {

using namespace std::chrono_literals;

// What a call was answered with.
struct Answer {
  bool done = false;
  nlohmann::json value;
  std::optional<std::string> error;
  // Raw bytes answered on the binary path, and whether they came as a part of an open file
  // (read here, once answered) rather than held in memory.
  std::optional<std::string> bytes;
  bool from_file = false;

  // The value, or the rejection text as a failure.
  Result<nlohmann::json> result() const;
};

class RecordingReplier : public Replier {
 public:
  explicit RecordingReplier(std::shared_ptr<Answer> answer, bool binary = false)
      : answer_(std::move(answer)), binary_(binary) {}
  void resolve(const nlohmann::json& value) override;
  void reject(const std::string& text) override;
  bool takes_bytes() const override { return binary_; }
  void resolve_bytes(CallBytes bytes) override;

 private:
  std::shared_ptr<Answer> answer_;
  bool binary_;
};

// A call body over bytes held in memory.
std::shared_ptr<CallBody> body_of(std::string bytes);

// Runs the main loop until `done` holds or `limit` passes; answers whether it held.
bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s);

struct CallOptions {
  std::string window = "main";
  CommandScope scope = {};
  // A call of the binary path: it may be answered with raw bytes and carries `body` (an empty
  // one when unset).
  bool binary = false;
  std::shared_ptr<CallBody> body = nullptr;
};

// A page call whose answer lands in `into`.
Call make_call(std::string command, nlohmann::json args, std::shared_ptr<Answer> into,
               CallOptions options = {});

class CallRecorder {
 public:
  // Marks the calling thread as the main thread.
  CallRecorder();
  // Lets answers still queued for the main loop land, then ends the pool.
  ~CallRecorder();
  CallRecorder(const CallRecorder&) = delete;
  CallRecorder& operator=(const CallRecorder&) = delete;

  // Starts `command` of `plugin` as "plugin:<name>|<command>"; an unknown command is answered
  // "Command <key> not found", as the application answers it.
  std::shared_ptr<Answer> start(const Plugin& plugin, const std::string& command,
                                nlohmann::json args, CallOptions options = {});
  // Starts one of the program's own commands.
  std::shared_ptr<Answer> start(const ProgramCommands& table, Services& services,
                                const std::string& command, nlohmann::json args,
                                CallOptions options = {});

  // The same, waiting for the answer; no answer within `limit` is a failure of its own.
  Result<nlohmann::json> call(const Plugin& plugin, const std::string& command, nlohmann::json args,
                              CallOptions options = {}, std::chrono::milliseconds limit = 10s);
  Result<nlohmann::json> call(const ProgramCommands& table, Services& services,
                              const std::string& command, nlohmann::json args,
                              CallOptions options = {}, std::chrono::milliseconds limit = 10s);

  // Waits for an answer started earlier.
  static Result<nlohmann::json> wait(const std::shared_ptr<Answer>& answer,
                                     std::chrono::milliseconds limit = 10s);

  WorkerPool& workers() { return workers_; }

 private:
  WorkerPool workers_{2};
};

// The refusal text of a result, or "" when it succeeded.
std::string error_of(const Result<nlohmann::json>& result);

}  // namespace fw::testing
