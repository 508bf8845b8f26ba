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

Result<std::vector<NotificationText>> parse_batch(const Args& args) {
  const auto list = FW_TRY(args.get<nlohmann::json>("notifications"));
  if (!list.is_array()) return fail(args.mismatch("notifications", list, "a sequence"));
  std::vector<NotificationText> notes;
  for (const auto& entry : list) notes.push_back(FW_TRY(parse_notification(entry)));
  return notes;
}

// notify and show take the notification itself, or wrapped as {options: {...}}.
Result<std::vector<NotificationText>> parse_one(const Call& call) {
  const auto& args = call.args();
  const auto* options = Args(call).present("options");
  return std::vector<NotificationText>{FW_TRY(parse_notification(options ? *options : args))};
}

Result<nlohmann::json> show(Result<std::vector<NotificationText>> notes) {
  // Showing is a round trip to the notification server: these bodies run on the workers.
  send(FW_TRY(std::move(notes)));
  return nullptr;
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

NotificationPlugin::NotificationPlugin() {
  const auto answer = [](nlohmann::json value) {
    return [value](const Call&) -> Result<nlohmann::json> { return value; };
  };
  commands_.add("is_permission_granted", Thread::Main, answer(true))
      .add("permission_state", Thread::Main, answer("granted"))
      .add("request_permission", Thread::Main, answer("granted"))
      .add("check_permissions", Thread::Main, answer({{"display", "granted"}}))
      .add("notify", Thread::Worker, [](const Call& call) { return show(parse_one(call)); })
      .add("show", Thread::Worker, [](const Call& call) { return show(parse_one(call)); })
      .add("batch", Thread::Worker, [](const Call& call) { return show(parse_batch(Args(call))); });
  for (auto name : kUnsupported) {
    commands_.add(std::string(name), Thread::Main, [](const Call& call) -> Result<nlohmann::json> {
      return fail(fmt::format(
          "notification command `{}` is not supported by the desktop's notification service",
          call.name()));
    });
  }
}

}  // namespace fw
