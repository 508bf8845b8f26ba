/*
 * Shows a desktop notification through libnotify, which is initialised on first use; a failure
 * ends as a warning in the log and is not reported to the caller.
 */
#include "shell/user_notice.h"

#include <libnotify/notify.h>

#include "fw/gobject.h"
#include "fw/log.h"
#include "log_target.h"

namespace vantorel {

void notify_user(const std::string& title, const std::string& body) {
  if (!notify_is_initted() && !notify_init("Vantorel")) {
    fw::log::warn(kLogTarget, "no notification service: " + title);
    return;
  }
  fw::GObjectPtr<NotifyNotification> note(
      notify_notification_new(title.c_str(), body.c_str(), nullptr));
  GError* raw = nullptr;
  const bool shown = notify_notification_show(note.get(), &raw);
  // The caller owns an error that libnotify sets, so it is wrapped before the branch.
  fw::GErrorPtr error(raw);
  if (!shown) {
    fw::log::warn(kLogTarget, std::string("the notification was not shown: ") +
                                  (error ? error->message : "unknown error"));
  }
}

}  // namespace vantorel
