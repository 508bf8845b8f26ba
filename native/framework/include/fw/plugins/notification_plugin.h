#pragma once
// The notification command group on the desktop's notification service. Permission is always
// granted there; a desktop without a notification server loses the message, logs a warning and
// the page's call still succeeds. Commands the service has no counterpart for (channels,
// pending and active lists, actions) fail with a text that says so.
#include <nlohmann/json.hpp>
#include <string>

#include "fw/plugin.h"
#include "fw/result.h"

namespace fw {

struct NotificationText {
  std::string title;
  std::string body;
  std::string icon;  // a themed icon name; empty for the application's own
};

// Reads one notification as pages describe it: {title, body?, icon?}.
Result<NotificationText> parse_notification(const nlohmann::json& options);

class NotificationPlugin : public Plugin {
 public:
  NotificationPlugin();
  ~NotificationPlugin() override;
  std::string_view name() const override { return "notification"; }
  Status setup(App& app) override;

 private:
  bool initialised_ = false;
};

}  // namespace fw
