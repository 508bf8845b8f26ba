/*
 * Exposes the menu model to pages as commands. Each handler wraps the call in `Args` and passes it
 * to one `model_` method, which does the checking and returns the answer; related commands share a
 * method and differ only in the `Place` or `State` they pass. Every handler that reaches the model
 * is registered for the main thread, and the model code takes no lock, so a new command belongs on
 * that thread too.
 */
#include "fw/plugins/menu_plugin.h"

namespace fw {

// The handlers capture `this`, so the plugin must stay at its address as long as they can be
// called.
MenuPlugin::MenuPlugin() {
  using Place = MenuModel::Place;
  using State = MenuModel::State;
  using json = nlohmann::json;
  // Each row names one command of the model and hands it the call's arguments.
  commands_
      .add("new", Thread::Main,
           [this](const Call& call) -> Result<json> { return model_.create(Args(call)); })
      .add("append", Thread::Main,
           [this](const Call& call) -> Result<json> {
             return model_.add_items(Args(call), Place::End);
           })
      .add("prepend", Thread::Main,
           [this](const Call& call) -> Result<json> {
             // The list goes in as a block: prepending [a, b] to [c] gives a, b, c.
             return model_.add_items(Args(call), Place::Start);
           })
      .add("insert", Thread::Main,
           [this](const Call& call) -> Result<json> {
             // The only placement that reads the `position` argument.
             return model_.add_items(Args(call), Place::At);
           })
      .add("remove", Thread::Main,
           [this](const Call& call) -> Result<json> { return model_.remove(Args(call)); })
      .add("remove_at", Thread::Main,
           [this](const Call& call) -> Result<json> { return model_.remove_at(Args(call)); })
      .add("items", Thread::Main,
           [this](const Call& call) -> Result<json> { return model_.items(Args(call)); })
      .add("get", Thread::Main,
           [this](const Call& call) -> Result<json> { return model_.get(Args(call)); })
      .add("text", Thread::Main,
           [this](const Call& call) -> Result<json> {
             return model_.state(Args(call), State::Text);
           })
      .add("set_text", Thread::Main,
           [this](const Call& call) -> Result<json> {
             return model_.set_state(Args(call), State::Text);
           })
      .add("is_enabled", Thread::Main,
           [this](const Call& call) -> Result<json> {
             return model_.state(Args(call), State::Enabled);
           })
      .add("set_enabled", Thread::Main,
           [this](const Call& call) -> Result<json> {
             return model_.set_state(Args(call), State::Enabled);
           })
      .add("is_checked", Thread::Main,
           [this](const Call& call) -> Result<json> {
             // An item that is not a check item gets an error here, not false.
             return model_.state(Args(call), State::Checked);
           })
      .add("set_checked", Thread::Main, [this](const Call& call) -> Result<json> {
        return model_.set_state(Args(call), State::Checked);
      });
  // Commands that show a menu or attach it, icon and shortcut included, to something this
  // desktop does not offer.
  for (const char* name :
       {"create_default", "popup", "set_as_app_menu", "set_as_help_menu_for_nsapp",
        "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_icon", "set_accelerator"}) {
    commands_.add_unsupported(name);
  }
}

}  // namespace fw
