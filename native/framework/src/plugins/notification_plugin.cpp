#include "fw/plugins/notification_plugin.h"

#include <fmt/format.h>
#include <libnotify/notify.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <vector>

#include "fw/app.h"
#include "fw/gobject.h"
#include "fw/log.h"

namespace fw {
namespace {

constexpr const char* kTarget = "fw::notification";

// libnotify keeps one lazily made connection in globals of its own: one sender at a time.
std::mutex g_send;

constexpr std::array<std::string_view, 9> kUnsupported = {
    "cancel",        "create_channel", "delete_channel",        "get_active",        "get_pending",
    "list_channels", "remove_active",  "register_action_types", "register_listener",
};

void send(const std::vector<NotificationText>& notes) {
  std::lock_guard lock(g_send);
  // The plugin went with the application while this waited for its turn.
  if (!notify_is_initted()) return;
  for (const auto& note : notes) {
    auto notification = adopt(
        notify_notification_new(note.title.c_str(), note.body.empty() ? nullptr : note.body.c_str(),
                                note.icon.empty() ? nullptr : note.icon.c_str()));
    GError* raw = nullptr;
    notify_notification_show(notification.get(), &raw);
    GErrorPtr error(raw);
    if (error) {
      // The text of the message stays out of the log; the reason is enough.
      log::warn(kTarget, fmt::format("notification not shown: {}", error->message));
    }
  }
}

Result<std::vector<NotificationText>> parse_batch(const nlohmann::json& a) {
  const auto list = a.is_object() ? a.find("notifications") : a.end();
  if (list == a.end() || !list->is_array()) {
    return fail("invalid args `notifications` for command `batch`: missing or not a list");
  }
  std::vector<NotificationText> notes;
  for (const auto& entry : *list) {
    auto note = parse_notification(entry);
    if (!note) return fail(note.error());
    notes.push_back(std::move(*note));
  }
  return notes;
}

}  // namespace

Result<NotificationText> parse_notification(const nlohmann::json& options) {
  if (!options.is_object()) return fail("a notification must be an object");
  NotificationText note;
  const auto text = [&](const char* key, std::string& into, bool required) -> Status {
    const auto found = options.find(key);
    if (found == options.end() || found->is_null()) {
      if (required) return fail(fmt::format("a notification needs a `{}`", key));
      return {};
    }
    if (!found->is_string()) return fail(fmt::format("notification `{}`: not a string", key));
    into = found->get<std::string>();
    return {};
  };
  for (auto status : {text("title", note.title, true), text("body", note.body, false),
                      text("icon", note.icon, false)}) {
    if (!status) return fail(status.error());
  }
  // A themed name only: a path would have the notification server open a file of the page's
  // choosing.
  if (note.icon.find('/') != std::string::npos) {
    return fail("notification `icon`: a themed icon name, not a path");
  }
  return note;
}

NotificationPlugin::~NotificationPlugin() {
  // A worker may still be showing one; the library's state goes only after it.
  std::lock_guard lock(g_send);
  if (initialised_) notify_uninit();
}

Status NotificationPlugin::setup(App& app) {
  // Setting the application name needs no server; its absence shows only when sending.
  if (!notify_is_initted()) initialised_ = notify_init(app.context().package.name.c_str());
  return {};
}

bool NotificationPlugin::handle(App& app, std::string_view command, Call& call) {
  const auto& a = call.args();
  if (command == "is_permission_granted") {
    call.resolve(true);
  } else if (command == "permission_state" || command == "request_permission") {
    call.resolve("granted");
  } else if (command == "check_permissions") {
    call.resolve({{"display", "granted"}});
  } else if (command == "notify" || command == "show" || command == "batch") {
    Result<std::vector<NotificationText>> notes = std::vector<NotificationText>();
    if (command == "batch") {
      notes = parse_batch(a);
    } else if (auto note = parse_notification(a.is_object() ? a.value("options", a) : a)) {
      notes->push_back(std::move(*note));
    } else {
      notes = fail(note.error());
    }
    if (!notes) {
      call.reject(notes.error());
      return true;
    }
    // Showing is a round trip to the notification server: never on the window thread.
    app.workers().post([notes = std::move(*notes), call = std::move(call)]() mutable {
      send(notes);
      call.resolve(nullptr);
    });
  } else if (std::ranges::find(kUnsupported, command) != kUnsupported.end()) {
    call.reject(
        fmt::format("notification command `{}` is not supported by the desktop's "
                    "notification service",
                    command));
  } else {
    return false;
  }
  return true;
}

}  // namespace fw
