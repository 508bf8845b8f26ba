#include "fw/plugins/global_shortcut_plugin.h"

#include <fmt/format.h>

#include <vector>

#include "fw/app.h"

namespace fw {
namespace {

Result<std::vector<std::string>> shortcut_texts(std::string_view command,
                                                const nlohmann::json& args) {
  const auto invalid = [&](std::string_view why) {
    return fail(fmt::format("invalid args `shortcuts` for command `{}`: {}", command, why));
  };
  if (!args.is_object() || !args.contains("shortcuts")) return invalid("missing");
  const auto& list = args["shortcuts"];
  if (!list.is_array()) return invalid("not an array of texts");
  std::vector<std::string> texts;
  for (const auto& item : list) {
    if (!item.is_string()) return invalid("not an array of texts");
    texts.push_back(item.get<std::string>());
  }
  return texts;
}

nlohmann::json answer(const std::string& text, const Shortcut& shortcut) {
  return {{"shortcut", text}, {"id", shortcut.id}};
}

}  // namespace

GlobalShortcutPlugin::GlobalShortcutPlugin(std::unique_ptr<KeyGrabber> grabber)
    : shortcuts_(std::move(grabber)) {}

Status GlobalShortcutPlugin::setup(App& app) {
  shortcuts_.on_any_press([&app](const ShortcutEvent& event) {
    app.events().emit(kShortcutEvent,
                      {{"shortcut", event.shortcut},
                       {"id", event.id},
                       {"state", event.state == ShortcutState::Pressed ? "Pressed" : "Released"}});
  });
  return {};
}

bool GlobalShortcutPlugin::handle(App& app, std::string_view command, Call& call) {
  (void)app;
  return handle(command, call);
}

bool GlobalShortcutPlugin::handle(std::string_view command, Call& call) {
  if (command != "register" && command != "unregister") return false;
  auto texts = shortcut_texts(command, call.args());
  if (!texts) {
    call.reject(texts.error());
    return true;
  }
  nlohmann::json done = nlohmann::json::array();
  if (command == "unregister") {
    // Nothing is released when any text is no shortcut.
    for (const auto& text : *texts) {
      if (auto parsed = parse_shortcut(text); !parsed) {
        call.reject(fmt::format("invalid shortcut `{}`: {}", text, parsed.error()));
        return true;
      }
    }
    for (const auto& text : *texts) {
      auto shortcut = shortcuts_.unregister_shortcut(text);
      if (!shortcut) {
        call.reject(shortcut.error());
        return true;
      }
      done.push_back(answer(text, *shortcut));
    }
    call.resolve(std::move(done));
    return true;
  }
  std::vector<std::string> registered;
  for (const auto& text : *texts) {
    auto shortcut = shortcuts_.register_shortcut(text);
    if (!shortcut) {
      // All or nothing: what this call grabbed is given back.
      for (const auto& taken : registered) (void)shortcuts_.unregister_shortcut(taken);
      call.reject(shortcut.error());
      return true;
    }
    registered.push_back(text);
    done.push_back(answer(text, *shortcut));
  }
  call.resolve(std::move(done));
  return true;
}

}  // namespace fw
