// The command gate over hand-made tables: who gets through, with which scopes, and the one
// refusal text; and how the tables are read, address placeholders included.
#include "fw/gate.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fw/acl.h"
#include "fw/installation_settings.h"
#include "fw/log.h"

namespace {

using nlohmann::json;

// Scope 1 and 2 for two windows' reads, scope 3 a remote-only grant; a denied key; a global
// scope for the fs group only.
constexpr const char* kTables = R"({
  "allowed": {
    "plugin:fs|read_file": [
      {"local": true, "windows": ["main"], "webviews": [], "scope": 1},
      {"local": true, "windows": ["main", "side"], "webviews": [], "scope": null},
      {"local": true, "windows": ["main"], "webviews": [], "scope": 1},
      {"local": true, "windows": ["side"], "webviews": [], "scope": 2}
    ],
    "plugin:fs|remove": [{"local": false, "windows": ["main"], "webviews": [], "scope": 3}],
    "plugin:log|log": [{"local": true, "windows": ["tool-*", "m?in"], "webviews": [], "scope": null}],
    "plugin:os|arch": [{"local": true, "windows": ["[ab]x"], "webviews": ["view"], "scope": null}],
    "plugin:event|emit": [{"local": true, "windows": ["*"], "webviews": [], "scope": null}]
  },
  "denied": {
    "plugin:event|emit": [{"local": true, "windows": ["quiet"], "webviews": [], "scope": null}]
  },
  "scopes": [
    {"number": 1, "group": "fs", "name": "main-files", "allow": [{"path": "$HOME/*"}], "deny": []},
    {"number": 2, "group": "fs", "name": "side-files", "allow": [{"path": "$TEMP/**"}],
     "deny": [{"path": "$TEMP/secret"}]},
    {"number": 3, "group": "fs", "name": "remote", "allow": [{"path": "$HOME/**"}], "deny": []}
  ],
  "global": {"fs": {"allow": [{"path": "$HOME"}], "deny": [{"path": "$HOME/.x"}]}}
})";

// Builds a gate from table text, by default the tables above. Those hold no address placeholders,
// so empty installation settings are enough. Text that does not parse throws with the parser's
// message, which ends the test as a failure instead of leaving it with a gate that refuses
// everything. The gate shares ownership of the tables, which are constant from then on.
fw::Gate make_gate(const char* text = kTables) {
  auto tables = fw::parse_acl_tables(text, fw::InstallationSettings());
  if (!tables) throw std::runtime_error(tables.error());
  return fw::Gate(std::make_shared<const fw::AclTables>(std::move(*tables)));
}

// A key is looked up whole, then its grants are matched against the label and the page's origin.
// In "tool-*" the star may stand for nothing, so "tool-" passes, while "tools" lacks the hyphen.
// In "m?in" the question mark takes exactly one character, so "main" passes and "maain" does not.
// For "quiet" the grant "*" matches as well, but the entry in the denied table outweighs it.
TEST(Gate, DecidesByKeyLabelAndOrigin) {
  const auto gate = make_gate();
  struct Case {
    const char* key;
    const char* label;
    bool local;
    bool allowed;
  };
  const Case cases[] = {
      {"plugin:fs|read_file", "main", true, true},
      {"plugin:fs|read_file", "side", true, true},
      {"plugin:fs|read_file", "other", true, false},  // no grant names the label
      {"plugin:fs|read_file", "Main", true, false},   // labels match case and all
      {"plugin:fs|read_file", "main", false, false},  // a remote page gets nothing
      {"plugin:fs|remove", "main", true, false},      // a remote-only grant never matches
      {"plugin:fs|remove", "main", false, false},
      {"plugin:fs|write_file", "main", true, false},  // not in the table at all
      {"plugin:fs|read_file ", "main", true, false},  // keys match whole
      {"plugin:log|log", "tool-1", true, true},       // "*"
      {"plugin:log|log", "tool-", true, true},
      {"plugin:log|log", "tools", true, false},
      {"plugin:log|log", "main", true, true},  // "?"
      {"plugin:log|log", "maain", true, false},
      {"plugin:os|arch", "ax", true, true},  // a class
      {"plugin:os|arch", "cx", true, false},
      {"plugin:os|arch", "view", true, true},  // the window's webview carries its label
      {"plugin:event|emit", "anything", true, true},
      {"plugin:event|emit", "quiet", true, false},  // the denied table wins
  };
  for (const auto& c : cases) {
    const auto decided = gate.decide(c.key, c.label, c.local);
    EXPECT_EQ(decided.has_value(), c.allowed) << c.key << " from " << c.label;
    if (!decided) {
      // The text names the command alone. An unknown key, a label without a grant, a remote page
      // and a denied window all read the same to the caller.
      EXPECT_EQ(decided.error(), std::string("Command ") + c.key + " not allowed by ACL");
    }
  }
}

// A gate built without tables must fail closed, and with the same text as an ordinary refusal.
TEST(Gate, WithoutTablesRefusesEverything) {
  const fw::Gate gate;
  EXPECT_EQ(gate.decide("plugin:log|log", "main", true).error(),
            "Command plugin:log|log not allowed by ACL");
}

TEST(Gate, HandsOverTheMatchedScopesThenTheGlobalScope) {
  const auto gate = make_gate();
  // Scope 1 is named by two grants of `main` and counts once; the unscoped grant adds nothing.
  auto main = gate.decide("plugin:fs|read_file", "main", true);
  ASSERT_TRUE(main);
  EXPECT_EQ(main->allow, (std::vector<json>{{{"path", "$HOME/*"}}, {{"path", "$HOME"}}}));
  EXPECT_EQ(main->deny, (std::vector<json>{{{"path", "$HOME/.x"}}}));

  auto side = gate.decide("plugin:fs|read_file", "side", true);
  ASSERT_TRUE(side);
  EXPECT_EQ(side->allow, (std::vector<json>{{{"path", "$TEMP/**"}}, {{"path", "$HOME"}}}));
  EXPECT_EQ(side->deny, (std::vector<json>{{{"path", "$TEMP/secret"}}, {{"path", "$HOME/.x"}}}));

  // Another group's command gets neither fs scope.
  auto log = gate.decide("plugin:log|log", "main", true);
  // The command is allowed and its lists are empty: the global entries are filed under "fs" and
  // must not spill over to the log group.
  ASSERT_TRUE(log);
  EXPECT_TRUE(log->allow.empty());
  EXPECT_TRUE(log->deny.empty());
}

TEST(AclTables, AddressPlaceholdersTakeTheInstallationsOrigin) {
  constexpr const char* kDocument = R"({
    "allowed": {}, "denied": {},
    "scopes": [{"number": 1, "group": "http", "name": "c",
                "allow": [{"url": "{origin:endpoints.collector}/app/event"},
                          {"url": "https://fixed.example/x"},
                          {"url": "{origin:endpoints.other}/y"}],
                "deny": []}],
    "global": {}
  })";
  // The log callback below keeps a reference to this vector. It does not look at a record's level,
  // so whatever reaches the sink is counted.
  std::vector<std::string> warnings;
  fw::log::Logger::global().reset();
  fw::log::Logger::global().start({fw::log::make_callback_sink(
      [&](const fw::log::Record& record) { warnings.push_back(record.message); })});

  // `warnings` is the number of messages expected, one for each entry left out: a missing
  // collector gives 1, two settings that are not http addresses give 2.
  struct Case {
    const char* what;
    json settings;
    std::vector<json> allow;
    std::size_t warnings;
  };
  const Case cases[] = {
      {"both set",
       {{"endpoints",
         {{"collector", "https://Collector.example:443/base"},
          {"other", "http://127.0.0.1:8080"}}}},
       {{{"url", "https://collector.example/app/event"}},
        {{"url", "https://fixed.example/x"}},
        {{"url", "http://127.0.0.1:8080/y"}}},
       0},
      {"one absent: its entry is left out",
       {{"endpoints", {{"other", "https://o.example"}}}},
       {{{"url", "https://fixed.example/x"}}, {{"url", "https://o.example/y"}}},
       1},
      {"not an http address: left out",
       {{"endpoints", {{"collector", "wss://c.example"}, {"other", "mailto:x"}}}},
       {{{"url", "https://fixed.example/x"}}},
       2},
  };
  for (const auto& c : cases) {
    // The vector is shared by the cases, so each one has to start its count at zero.
    warnings.clear();
    auto tables = fw::parse_acl_tables(kDocument, fw::InstallationSettings(c.settings));
    ASSERT_TRUE(tables) << c.what << ": " << tables.error();
    // A setting that cannot be used costs its own entry only. The document still parses, and the
    // remaining entries keep their order.
    EXPECT_EQ(tables->scopes.at(0).entries.allow, c.allow) << c.what;
    EXPECT_EQ(warnings.size(), c.warnings) << c.what;
    for (const auto& warning : warnings) {
      // Names the setting, never its value (a value may carry a key).
      EXPECT_NE(warning.find("endpoints."), std::string::npos) << warning;
      // These are the starts of the values in the last case, so a message that quoted a setting
      // would be caught here.
      EXPECT_EQ(warning.find("wss://"), std::string::npos) << warning;
      EXPECT_EQ(warning.find("mailto"), std::string::npos) << warning;
    }
  }
  // The logger is global to the process and its callback refers to a local of this test, so it is
  // reset before that local goes.
  fw::log::Logger::global().reset();
}

// Most documents are close to a valid one, to show that a single flaw is enough. A grant may not
// name scope 1 when no scopes are listed, nor scope 0. A lone scope numbered 2 is refused as well,
// since numbering starts at 1. Other rows have a grant without `local`, a number or group of the
// wrong type, or a global group without its `deny` list. None of them may yield partly read
// tables.
TEST(AclTables, RefusesDocumentsOfAnyOtherShape) {
  const char* const documents[] = {
      "",
      "[]",
      R"({"allowed": {}, "denied": {}, "scopes": []})",
      R"({"allowed": {}, "denied": {}, "scopes": {}, "global": {}})",
      R"({"allowed": {"k": [{"local": true, "windows": ["a"], "webviews": [], "scope": 1}]},
          "denied": {}, "scopes": [], "global": {}})",
      R"({"allowed": {"k": [{"local": true, "windows": ["a"], "webviews": [], "scope": 0}]},
          "denied": {}, "scopes": [], "global": {}})",
      R"({"allowed": {"k": [{"windows": ["a"], "webviews": [], "scope": null}]},
          "denied": {}, "scopes": [], "global": {}})",
      R"({"allowed": {"k": [{"local": true, "windows": [1], "webviews": []}]},
          "denied": {}, "scopes": [], "global": {}})",
      R"({"allowed": {}, "denied": {}, "global": {},
          "scopes": [{"number": 2, "group": "fs", "name": "a", "allow": [], "deny": []}]})",
      R"({"allowed": {}, "denied": {}, "global": {},
          "scopes": [{"number": "1", "group": "fs", "name": "a", "allow": [], "deny": []}]})",
      R"({"allowed": {}, "denied": {}, "global": {},
          "scopes": [{"number": 1, "group": 5, "name": "a", "allow": [], "deny": []}]})",
      R"({"allowed": {}, "denied": {}, "global": {},
          "scopes": [{"number": 1, "group": "fs", "name": "a", "allow": {}, "deny": []}]})",
      R"({"allowed": {}, "denied": {}, "scopes": [], "global": {"fs": {"allow": []}}})",
  };
  for (const char* document : documents) {
    // Only the refusal is checked, not its wording. The document is printed on failure, as the
    // rows carry no names.
    EXPECT_FALSE(fw::parse_acl_tables(document, fw::InstallationSettings())) << document;
  }
}

}  // namespace
