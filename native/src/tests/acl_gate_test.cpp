// The command gate over the program's own tables: the edge cases of who may call what, and the
// scopes a call is handed. What the named commands' arguments may be: tool_rules_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "fw/acl.h"
#include "fw/gate.h"
#include "fw/installation_settings.h"
#include "fw/plugins/http_plugin.h"
#include "fw/plugins/shell_plugin.h"
#include "vantorel_acl.h"

namespace vantorel {
namespace {

using nlohmann::json;

const std::vector<std::string> kLabels = {"tray",   "splash", "app",       "settings", "onboarding",
                                          "update", "report", "translate", "grammar",  "auth"};

fw::Gate make_gate(json settings) {
  auto tables = fw::parse_acl_tables(vantorel_acl_table(), fw::InstallationSettings(settings));
  if (!tables) throw std::runtime_error(tables.error());
  return fw::Gate(std::make_shared<const fw::AclTables>(std::move(*tables)));
}

const fw::Gate& gate() {
  static const fw::Gate instance =
      make_gate({{"endpoints", {{"event_collector", "https://events.example"}}}});
  return instance;
}

// Which of the ten labels may call `key`.
std::vector<std::string> callers(const std::string& key) {
  std::vector<std::string> out;
  for (const auto& label : kLabels) {
    if (gate().decide(key, label, true)) out.push_back(label);
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(AclGate, WhoMayCallWhat) {
  using Labels = std::vector<std::string>;
  const Labels tray_only = {"tray"};
  struct Case {
    const char* key;
    Labels labels;  // sorted
  };
  const Case cases[] = {
      {"plugin:log|log",
       {"app", "auth", "grammar", "onboarding", "report", "settings", "splash", "translate", "tray",
        "update"}},
      // splash reads files but may not test for them, nor write.
      {"plugin:fs|read_file", {"app", "onboarding", "report", "settings", "splash", "tray"}},
      {"plugin:fs|exists", {"app", "onboarding", "report", "settings", "tray"}},
      // report: exists and read_file only.
      {"plugin:fs|write_file", {"app", "onboarding", "settings", "tray"}},
      {"plugin:fs|remove", {"app", "onboarding", "settings", "tray"}},
      {"plugin:fs|read_dir", {"app", "onboarding", "settings", "tray"}},
      // Only tray: HTTP, menus, the tray icon, the system queries, the launch link.
      {"plugin:http|fetch", tray_only},
      {"plugin:http|fetch_send", tray_only},
      {"plugin:menu|popup", tray_only},
      {"plugin:menu|new", tray_only},
      {"plugin:tray|set_icon", tray_only},
      // Every page's usage signals carry the system version.
      {"plugin:os|version",
       {"app", "auth", "grammar", "onboarding", "report", "settings", "splash", "translate", "tray",
        "update"}},
      {"plugin:os|platform", tray_only},
      {"plugin:deep-link|get_current", tray_only},
      {"plugin:shell|kill", {"app"}},
      {"plugin:shell|stdin_write", tray_only},
      {"plugin:global-shortcut|register", {"settings", "tray"}},
      {"plugin:global-shortcut|unregister", {"app", "settings"}},
      {"plugin:shell|execute", {"app", "onboarding", "report", "tray"}},
      {"plugin:shell|spawn", {"app", "settings", "tray"}},
      {"plugin:positioner|move_window", {}},
      {"plugin:positioner|move_window_constrained", {}},
      {"plugin:positioner|set_tray_icon_state", {}},
      {"plugin:os|hostname", {}},  // in the catalogue, granted to nobody
  };
  for (const auto& c : cases) EXPECT_EQ(callers(c.key), c.labels) << c.key;
}

TEST(AclGate, OutsidersAndRemotePagesGetNoPluginCommand) {
  const char* const keys[] = {"plugin:log|log", "plugin:event|listen", "plugin:event|emit",
                              "plugin:store|get", "plugin:path|join"};
  for (const char* key : keys) {
    for (const char* label : {"automation-1", "other", "Tray", "", "tray "}) {
      EXPECT_EQ(gate().decide(key, label, true).error(),
                std::string("Command ") + key + " not allowed by ACL")
          << key << " from \"" << label << "\"";
    }
    // Every grant is local: a ten-label window showing a remote page gets nothing.
    for (const auto& label : kLabels) EXPECT_FALSE(gate().decide(key, label, false)) << label;
  }
}

std::vector<json> paths(std::initializer_list<const char*> patterns) {
  std::vector<json> out;
  for (const char* pattern : patterns) out.push_back({{"path", pattern}});
  return out;
}

TEST(AclGate, ScopedGrantsHandOverTheirScopeAndTheGlobalOne) {
  const auto global = paths({"$APPDATA", "$APPDATA/**", "$RESOURCE", "$RESOURCE/**", "$TEMP",
                             "$TEMP/**", "$DATA", "$DATA/**", "$HOME", "$HOME/**"});
  auto then_global = [&](std::vector<json> first) {
    first.insert(first.end(), global.begin(), global.end());
    return first;
  };
  // Only the program writes into the tool library and the update staging folder.
  const auto program_only =
      paths({"$APPDATA/lib", "$APPDATA/lib/**", "$APPDATA/updates", "$APPDATA/updates/**"});
  struct Case {
    const char* label;
    const char* key;
    std::vector<json> allow;
    std::vector<json> deny = {};
  };
  const Case cases[] = {
      {"tray", "plugin:fs|exists",
       then_global(paths({"$APPDATA/**", "$TEMP/**", "$RESOURCE/**", "$HOME/**"}))},
      {"settings", "plugin:fs|exists", then_global(paths({"$HOME/*"}))},
      {"report", "plugin:fs|read_file", then_global(paths({"$APPLOG/**"}))},
      {"splash", "plugin:fs|read_file", then_global(paths({"$APPLOG/**"}))},
      {"app", "plugin:fs|write_file", global, program_only},  // the global scope alone
      {"tray", "plugin:fs|copy_file", then_global(paths({"$HOME/**", "$TEMP/**"})), program_only},
      {"tray", "plugin:http|fetch", {{{"url", "https://events.example/app/vantorelEvent"}}}},
      {"tray", "plugin:log|log", {}},
  };
  for (const auto& c : cases) {
    auto scope = gate().decide(c.key, c.label, true);
    ASSERT_TRUE(scope) << c.key << " from " << c.label;
    EXPECT_EQ(scope->allow, c.allow) << c.key << " from " << c.label;
    EXPECT_EQ(scope->deny, c.deny) << c.key << " from " << c.label;
  }
}

TEST(AclGate, WithoutTheCollectorSettingEveryFetchFindsAnEmptyScope) {
  const auto without = make_gate(json::object());
  auto scope = without.decide("plugin:http|fetch", "tray", true);
  ASSERT_TRUE(scope);
  EXPECT_TRUE(scope->allow.empty());
  EXPECT_FALSE(fw::url_allowed(*scope, "https://events.example/app/vantorelEvent"));
}

// The named commands a window's execute call may start.
std::vector<std::string> executable(const std::string& label) {
  std::vector<std::string> names;
  auto scope = gate().decide("plugin:shell|execute", label, true);
  if (!scope) return names;
  for (const auto& entry : scope->allow) names.push_back(entry.at("name").get<std::string>());
  return names;
}

bool holds(const std::vector<std::string>& names, const char* name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(AclGate, NamedCommandsPerWindow) {
  struct Case {
    const char* name;
    std::vector<std::string> labels;  // the windows whose execute may start it
  };
  const Case cases[] = {
      {"exec-zip", {"tray"}},
      {"sips", {"app"}},
      {"bin/kill-all.sh", {"app"}},
      {"open", {"app"}},
      {"exec-gs", {"app", "onboarding", "report", "tray"}},
      {"exec-magick", {"app", "onboarding", "report", "tray"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> got;
    for (const auto& label : kLabels) {
      if (holds(executable(label), c.name)) got.push_back(label);
    }
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.labels) << c.name;
  }
  // splash holds no shell grant at all: its execute never reaches the plugin.
  EXPECT_FALSE(gate().decide("plugin:shell|execute", "splash", true));
}

}  // namespace
}  // namespace vantorel
