/*
 * Runs plugin and program commands in a test without a web page and records their replies.
 * Starting a command builds a call whose replier writes into a shared answer, looks the command up
 * and runs it with the recorder's workers. Waiting then pumps the GLib main context until that
 * answer is done or time runs out. Waiting therefore belongs on the thread that built the
 * recorder, which is marked as the main thread.
 */
#include "fw/testing/calls.h"

#include <glib.h>
#include <unistd.h>

#include <algorithm>

#include "fw/command.h"
#include "fw/main_thread.h"

namespace fw::testing {

// The done flag is checked first, so an unanswered call is an error and not a null value; after
// that an error wins over the value.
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

// Bytes come either held in memory, and are moved over, or as a span of an open file, which is
// read here so that tests compare plain content in both cases.
void RecordingReplier::resolve_bytes(CallBytes bytes) {
  if (auto* held = std::get_if<std::string>(&bytes)) {
    answer_->bytes = std::move(*held);
  } else {
    const auto& span = *std::get<std::shared_ptr<FileSpan>>(bytes);
    std::string read(static_cast<std::size_t>(span.length), '\0');
    std::size_t done = 0;
    // One pread may return less than asked, so it repeats from the offset reached so far.
    while (done < read.size()) {
      const auto got = ::pread(span.fd.get(), read.data() + done, read.size() - done,
                               static_cast<off_t>(span.offset + done));
      if (got <= 0) break;
      done += static_cast<std::size_t>(got);
    }
    // Cuts off the part that was not read: a span of 10 bytes with only 6 left in the file gives 6
    // bytes, not 6 and four zeros.
    read.resize(done);
    answer_->bytes = std::move(read);
    answer_->from_file = true;
  }
  answer_->done = true;
}

namespace {

// Hands out a string piece by piece and gives 0 once it is used up: 5 bytes read into a 3-byte
// buffer come as 3, 2 and 0.
class MemoryBody : public CallBody {
 public:
  explicit MemoryBody(std::string bytes) : bytes_(std::move(bytes)) {}
  Result<std::size_t> read(std::span<char> into) override {
    const auto count = std::min(into.size(), bytes_.size() - done_);
    std::copy_n(bytes_.data() + done_, count, into.data());
    done_ += count;
    return count;
  }

 private:
  std::string bytes_;
  std::size_t done_ = 0;
};

// The call owns its body alone; a test may keep its own handle to look at it afterwards.
class SharedBody : public CallBody {
 public:
  explicit SharedBody(std::shared_ptr<CallBody> body) : body_(std::move(body)) {}
  Result<std::size_t> read(std::span<char> into) override { return body_->read(into); }

 private:
  std::shared_ptr<CallBody> body_;
};

}  // namespace

std::shared_ptr<CallBody> body_of(std::string bytes) {
  return std::make_shared<MemoryBody>(std::move(bytes));
}

// The condition is tested before the clock, so one that already holds succeeds whatever the limit.
// The limit is looked at only between iterations, so a slow main-loop callback can overrun it.
bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    // The iteration does not block; sleeping 1 ms when nothing was ready keeps the loop from
    // spinning.
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
  return true;
}

Call make_call(std::string command, nlohmann::json args, std::shared_ptr<Answer> into,
               CallOptions options) {
  Call call(std::move(command), std::move(args), std::move(options.window), "vtl://localhost",
            std::make_shared<RecordingReplier>(std::move(into), options.binary));
  call.set_scope(std::move(options.scope));
  // A body is attached only to binary calls, and one without a body gets an empty one, so its
  // handler can read and meet the end at once.
  if (options.binary) {
    call.set_body(std::make_unique<SharedBody>(options.body ? options.body : body_of("")));
  }
  return call;
}

CallRecorder::CallRecorder() {
  mark_main_thread();
}

CallRecorder::~CallRecorder() {
  // The condition never holds, so this pumps for the full 20 ms and lets pending work finish. The
  // workers stop next, and the second, shorter round handles what they still posted to the main
  // loop.
  pump_until([] { return false; }, 20ms);
  workers_.stop();
  pump_until([] { return false; }, 5ms);
}

// Returns without waiting for the reply. The call carries the full name, such as
// plugin:store|load, while the table is searched by the bare command.
std::shared_ptr<Answer> CallRecorder::start(const Plugin& plugin, const std::string& command,
                                            nlohmann::json args, CallOptions options) {
  auto answer = std::make_shared<Answer>();
  auto call = make_call("plugin:" + std::string(plugin.name()) + "|" + command, std::move(args),
                        answer, std::move(options));
  if (const auto* row = plugin.commands().find(command)) {
    run_command(*row, std::move(call), workers_);
  } else {
    // An unknown command is rejected right here, so its answer is already done when it is
    // returned.
    call.reject("Command " + call.command() + " not found");
  }
  return answer;
}

// Works like the plugin form, but the name has no prefix and the handler is also given the
// services.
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
  // Running out of time gets its own text, which tells a command that never replied from one that
  // replied with an error.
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

// Success gives an empty string, so a test can compare the text without checking the result first.
std::string error_of(const Result<nlohmann::json>& result) {
  return result ? std::string() : result.error();
}

}  // namespace fw::testing
