#pragma once
// A plugin: a name, a set-up step run while the application is built, and the commands it
// answers ("plugin:<name>|<command>").
#include <string>
#include <string_view>

#include "fw/call.h"
#include "fw/result.h"

namespace fw {

class App;

class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual std::string_view name() const = 0;
  virtual Status setup(App& app) {
    (void)app;
    return {};
  }
  // Answers a command of this plugin; false when the plugin has no such command.
  virtual bool handle(App& app, std::string_view command, Call& call) {
    (void)app;
    (void)command;
    (void)call;
    return false;
  }
};

}  // namespace fw
