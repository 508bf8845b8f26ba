/*
 * Carries one page command from arrival to a single answer. The replier pointer doubles as the
 * "not answered yet" mark: answering moves it into a task for the main thread, which leaves the
 * member null, so a later answer returns early. The settle overloads turn a result into one of
 * those answers, and the destructor hands over whatever is still held.
 */
#include "fw/call.h"

#include "fw/main_thread.h"

namespace fw {

// An entry is either a plain string or an object with a string "path"; entries of another shape
// are skipped, so the output can be shorter than the input.
std::vector<std::string> path_patterns(const std::vector<nlohmann::json>& entries) {
  std::vector<std::string> out;
  for (const auto& entry : entries) {
    if (entry.is_string()) {
      out.push_back(entry.get<std::string>());
    } else if (entry.is_object() && entry.contains("path") && entry["path"].is_string()) {
      out.push_back(entry["path"].get<std::string>());
    }
  }
  return out;
}

Call::Call(std::string command, nlohmann::json args, std::string window_label, std::string origin,
           std::shared_ptr<Replier> replier)
    : command_(std::move(command)),
      args_(std::move(args)),
      window_label_(std::move(window_label)),
      origin_(std::move(origin)),
      replier_(std::move(replier)) {}

Call::~Call() {
  // The replier's and the body's WebKit objects must be released on the main thread.
  if (replier_) run_on_main([replier = std::move(replier_)]() mutable { replier.reset(); });
  // Resetting inside the task, not when the closure dies, fixes the thread on which this reference
  // is dropped.
  if (body_) run_on_main([body = std::move(body_)]() mutable { body.reset(); });
}

// "plugin:store|get" gives "get"; without the prefix or a bar the whole command comes back. The
// view points into command_, so it must not outlive the call.
std::string_view Call::name() const {
  const std::string_view key = command_;
  const auto bar = key.find('|');
  return key.starts_with("plugin:") && bar != std::string_view::npos ? key.substr(bar + 1) : key;
}

void Call::settle(Result<nlohmann::json> result) {
  if (result) {
    resolve(std::move(*result));
  } else {
    reject(std::move(result.error()));
  }
}

// Success without a value reaches the replier as JSON null.
void Call::settle(Status status) {
  if (status) {
    resolve(nullptr);
  } else {
    reject(std::move(status.error()));
  }
}

void Call::resolve(nlohmann::json value) {
  if (!replier_) return;
  run_on_main(
      [replier = std::move(replier_), value = std::move(value)] { replier->resolve(value); });
}

void Call::resolve_bytes(CallBytes bytes) {
  if (!replier_) return;
  run_on_main([replier = std::move(replier_), bytes = std::move(bytes)]() mutable {
    replier->resolve_bytes(std::move(bytes));
  });
}

void Call::reject(std::string text) {
  if (!replier_) return;
  run_on_main([replier = std::move(replier_), text = std::move(text)] { replier->reject(text); });
}

}  // namespace fw
