#include "fw/plugins/event_plugin.h"

#include "fw/app.h"
#include "window_args.h"
#include "window_events.h"

namespace fw {
namespace {

Result<std::string> event_name(const nlohmann::json& a, std::string_view command) {
  auto name = args::required<std::string>(a, "event", command);
  if (name && name->empty()) {
    return fail(fmt::format("invalid args `event` for command `{}`: empty", command));
  }
  return name;
}

// A target is a window label, or an object that names one (`{label}`).
Result<std::string> target_label(const nlohmann::json& a) {
  const auto target = a.is_object() ? a.find("target") : a.end();
  if (target != a.end()) {
    if (target->is_string()) return target->get<std::string>();
    if (target->is_object() && target->contains("label") && (*target)["label"].is_string()) {
      return (*target)["label"].get<std::string>();
    }
  }
  return fail(
      "invalid args `target` for command `emit_to`: missing, or neither a label nor {label}");
}

}  // namespace

bool EventPlugin::handle(App& app, std::string_view command, Call& call) {
  const auto& a = call.args();
  if (command == "emit_to") {
    auto name = event_name(a, command);
    auto label = target_label(a);
    if (!name || !label) {
      call.reject(!name ? name.error() : label.error());
      return true;
    }
    // A window that is gone has no listeners; like an emit nobody hears, that is no failure.
    if (auto* window = app.window(*label)) {
      deliver_to_window(*window, *name, a.value("payload", nlohmann::json()));
    }
    call.resolve(nullptr);
  } else if (command == "listen") {
    if (auto name = event_name(a, command); !name) {
      call.reject(name.error());
      return true;
    }
    call.resolve(next_listener_id_++);
  } else if (command == "unlisten") {
    if (auto name = event_name(a, command); !name) {
      call.reject(name.error());
      return true;
    }
    if (auto id = args::required<std::uint64_t>(a, "eventId", command); !id) {
      call.reject(id.error());
      return true;
    }
    call.resolve(nullptr);
  } else {
    return false;
  }
  return true;
}

}  // namespace fw
