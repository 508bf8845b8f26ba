/*
 * Lets pages grab and release global shortcuts by command and tells them of presses by event. Both
 * commands run on the main thread, take a list of texts and work on one shared table, answering
 * each text as it was given together with the id its events will carry. Presses reach pages only
 * through the observer that setup installs, so a shortcut grabbed before setup emits no event
 * until then.
 */
#include "fw/plugins/global_shortcut_plugin.h"

#include <fmt/format.h>

#include <vector>

#include "fw/app.h"

namespace fw {
namespace {

nlohmann::json answer(const std::string& text, const Shortcut& shortcut) {
  return {{"shortcut", text}, {"id", shortcut.id}};
}

}  // namespace

GlobalShortcutPlugin::GlobalShortcutPlugin(std::unique_ptr<KeyGrabber> grabber)
    : shortcuts_(std::move(grabber)) {
  commands_
      .add("register", Thread::Main,
           [this](const Call& call) -> Result<nlohmann::json> {
             const auto texts = FW_TRY(Args(call).get<std::vector<std::string>>("shortcuts"));
             nlohmann::json done = nlohmann::json::array();
             std::vector<std::string> registered;
             for (const auto& text : texts) {
               // Two spellings of one combination in a list fail the whole call: with "Ctrl+A" and
               // "Control+KeyA" the second is refused as already registered, and the first is
               // released again.
               auto shortcut = shortcuts_.register_shortcut(text);
               if (!shortcut) {
                 // All or nothing: what this call grabbed is given back.
                 for (const auto& taken : registered) (void)shortcuts_.unregister_shortcut(taken);
                 return fail(shortcut.error());
               }
               registered.push_back(text);
               done.push_back(answer(text, *shortcut));
             }
             return done;
           })
      .add("unregister", Thread::Main,
           [this](const Call& call) -> Result<nlohmann::json> {
             const auto texts = FW_TRY(Args(call).get<std::vector<std::string>>("shortcuts"));
             // Nothing is released when any text is no shortcut.
             for (const auto& text : texts) {
               if (auto parsed = parse_shortcut(text); !parsed) {
                 return fail(fmt::format("invalid shortcut `{}`: {}", text, parsed.error()));
               }
             }
             nlohmann::json done = nlohmann::json::array();
             for (const auto& text : texts) {
               // The texts were all parsed above, so this does not stop halfway. A valid text that
               // was never registered, or is listed twice, is answered like the others.
               done.push_back(answer(text, FW_TRY(shortcuts_.unregister_shortcut(text))));
             }
             return done;
           })
      // The program asks for its shortcuts one by one; nothing asks for these.
      .add_unsupported("is_registered")
      .add_unsupported("register_all")
      .add_unsupported("unregister_all");
}

Status GlobalShortcutPlugin::setup(App& app) {
  // The observer keeps a reference to `app`, which must outlive any press delivered through this
  // table.
  shortcuts_.on_any_press([&app](const ShortcutEvent& event) {
    app.events().emit(kShortcutEvent,
                      {{"shortcut", event.shortcut},
                       {"id", event.id},
                       {"state", event.state == ShortcutState::Pressed ? "Pressed" : "Released"}});
  });
  return {};
}

}  // namespace fw
