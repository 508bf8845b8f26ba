#pragma once
// A plugin: a name, a set-up step run while the application is built, and the table of the
// commands it answers ("plugin:<name>|<command>"), filled when the plugin is made.
#include <string_view>

#include "fw/command.h"
#include "fw/result.h"

namespace fw {

class App;

class Plugin {
 public:
  Plugin() = default;
  // Bodies in the table refer to the plugin itself: a plugin stays where it was made.
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;
  virtual ~Plugin() = default;
  virtual std::string_view name() const = 0;
  virtual Status setup(App& app) {
    (void)app;
    return {};
  }
  // Once the application has started: its windows exist and the set-up hook has run.
  virtual void ready(App& app) { (void)app; }
  // Asks what the plugin's commands still have running (transfers, downloads) to end soon: the
  // application is going and waits for its workers next.
  virtual void stop() {}
  // Every command the plugin declares, also those this desktop answers as not supported.
  const Commands& commands() const { return commands_; }

 protected:
  Commands commands_;
};

}  // namespace fw
