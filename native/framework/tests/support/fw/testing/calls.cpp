#include "fw/testing/calls.h"

#include <glib.h>

#include "fw/command.h"
#include "fw/main_thread.h"

namespace fw::testing {

Result<nlohmann::json> Answer::result() const {
  if (!done) return fail("no answer");
  if (error) return fail(*error);
  return value;
}

void RecordingReplier::resolve(const nlohmann::json& value) {
  answer_->value = value;
  answer_->done = true;
}

void RecordingReplier::reject(const std::string& text) {
  answer_->error = text;
  answer_->done = true;
}

bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
  return true;
}

Call make_call(std::string command, nlohmann::json args, std::shared_ptr<Answer> into,
               CallOptions options) {
  Call call(std::move(command), std::move(args), std::move(options.window), "vtl://localhost",
            std::make_shared<RecordingReplier>(std::move(into)));
  call.set_scope(std::move(options.scope));
  return call;
}

CallRecorder::CallRecorder() {
  mark_main_thread();
}

CallRecorder::~CallRecorder() {
  pump_until([] { return false; }, 20ms);
  workers_.stop();
  pump_until([] { return false; }, 5ms);
}

std::shared_ptr<Answer> CallRecorder::start(const Plugin& plugin, const std::string& command,
                                            nlohmann::json args, CallOptions options) {
  auto answer = std::make_shared<Answer>();
  auto call = make_call("plugin:" + std::string(plugin.name()) + "|" + command, std::move(args),
                        answer, std::move(options));
  if (const auto* row = plugin.commands().find(command)) {
    run_command(*row, std::move(call), workers_);
  } else {
    call.reject("Command " + call.command() + " not found");
  }
  return answer;
}

std::shared_ptr<Answer> CallRecorder::start(const ProgramCommands& table, Services& services,
                                            const std::string& command, nlohmann::json args,
                                            CallOptions options) {
  auto answer = std::make_shared<Answer>();
  auto call = make_call(command, std::move(args), answer, std::move(options));
  if (const auto* row = table.find(command)) {
    run_command<Services&>(*row, std::move(call), workers_, services);
  } else {
    call.reject("Command " + command + " not found");
  }
  return answer;
}

Result<nlohmann::json> CallRecorder::wait(const std::shared_ptr<Answer>& answer,
                                          std::chrono::milliseconds limit) {
  if (!pump_until([&] { return answer->done; }, limit)) {
    return fail("no answer within the time limit");
  }
  return answer->result();
}

Result<nlohmann::json> CallRecorder::call(const Plugin& plugin, const std::string& command,
                                          nlohmann::json args, CallOptions options,
                                          std::chrono::milliseconds limit) {
  return wait(start(plugin, command, std::move(args), std::move(options)), limit);
}

Result<nlohmann::json> CallRecorder::call(const ProgramCommands& table, Services& services,
                                          const std::string& command, nlohmann::json args,
                                          CallOptions options, std::chrono::milliseconds limit) {
  return wait(start(table, services, command, std::move(args), std::move(options)), limit);
}

std::string error_of(const Result<nlohmann::json>& result) {
  return result ? std::string() : result.error();
}

}  // namespace fw::testing
