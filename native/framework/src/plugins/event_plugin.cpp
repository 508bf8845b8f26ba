/*
 * Carries events from a page to the whole app or to one window, and hands out listener ids. Each
 * command checks its arguments before it acts, so a bad event name reaches nobody. No listener is
 * stored here: listen and unlisten deal in numbers alone. The commands run on the main thread and
 * use app_, which setup must have set.
 */
#include "fw/plugins/event_plugin.h"

#include "fw/app.h"
#include "window_events.h"

namespace fw {
namespace {

Result<std::string> event_name(const Args& args) {
  auto name = FW_TRY(args.get<std::string>("event"));
  if (name.empty()) return fail(args.invalid("event", "empty"));
  return name;
}

// A target is a window label, or an object that names one (`{label}`).
Result<std::string> target_label(const Args& args) {
  // "main" and {"label": "main"} both give main, while {"label": 3} is a mismatch. The object test
  // has to come before the look inside, and an absent target gets its own error.
  if (const auto* target = args.present("target")) {
    if (target->is_string()) return target->get<std::string>();
    if (target->is_object() && target->contains("label") && (*target)["label"].is_string()) {
      return (*target)["label"].get<std::string>();
    }
    return fail(args.mismatch("target", *target, "a label or {label}"));
  }
  return fail(args.missing("target"));
}

}  // namespace

EventPlugin::EventPlugin() {
  commands_
      .add("emit", Thread::Main,
           [this](const Call& call) -> Result<nlohmann::json> {
             const Args args(call);
             auto name = FW_TRY(event_name(args));
             app_->events().emit(std::move(name),
                                 FW_TRY(args.get_or<nlohmann::json>("payload", nullptr)));
             return nullptr;
           })
      .add("emit_to", Thread::Main,
           [this](const Call& call) -> Result<nlohmann::json> {
             const Args args(call);
             const auto name = FW_TRY(event_name(args));
             const auto label = FW_TRY(target_label(args));
             // A window that is gone has no listeners; like an emit nobody hears, that is no
             // failure.
             if (auto* window = app_->window(label)) {
               deliver_to_window(*window, name,
                                 FW_TRY(args.get_or<nlohmann::json>("payload", nullptr)));
             }
             return nullptr;
           })
      .add("listen", Thread::Main,
           [this](const Call& call) -> Result<nlohmann::json> {
             FW_TRY(event_name(Args(call)));
             // The counter needs no lock because this runs on the main thread; each call answers
             // the value before the increment, so ids do not repeat.
             return next_listener_id_++;
           })
      .add("unlisten", Thread::Main, [](const Call& call) -> Result<nlohmann::json> {
        const Args args(call);
        FW_TRY(event_name(args));
        FW_TRY(args.get<std::uint64_t>("eventId"));
        return nullptr;
      });
}

Status EventPlugin::setup(App& app) {
  app_ = &app;
  return {};
}

}  // namespace fw
