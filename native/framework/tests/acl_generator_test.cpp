// The access-control generator: capabilities resolved through the permission catalogue and the
// scope sets into grants, numbered scopes and global scopes; the dump; what the run time reads
// back; and the faults that must stop the build, each named by file and key.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "acl_command.h"
#include "acl_emit.h"
#include "fw/acl.h"
#include "fw/gate.h"
#include "fw/installation_settings.h"
#include "fw/testing/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

// A small configuration that uses every feature once: a core set spanning groups, generated
// pairs, base-directory scope permissions, nested scope sets, named commands, an address
// placeholder, an empty default set and a label listed twice.
const Files kFixture = {
    {"permissions/core.json",
     R"({"key": "core", "commands": [],
         "sets": [{"identifier": "default",
                   "permissions": ["core:tray:default", "core:event:default"]}]})"},
    {"permissions/core-tray.json",
     R"({"key": "core:tray", "commands": ["new", "set_icon"],
         "sets": [{"identifier": "default", "permissions": ["allow-new", "allow-set-icon"]}]})"},
    {"permissions/core-event.json",
     R"({"key": "core:event", "commands": ["emit", "listen"],
         "sets": [{"identifier": "default", "permissions": ["allow-emit", "allow-listen"]}]})"},
    {"permissions/fs.json",
     R"({"key": "fs", "scopeKind": "path", "commands": ["exists", "read_file", "remove"],
         "baseDirectories": {"home": ["$HOME"], "temp": ["$TEMP"]},
         "permissions": [{"identifier": "allow-read-file",
                          "commands": {"allow": ["read_file", "exists"]}},
                         {"identifier": "read-meta", "commands": {"allow": ["exists"]}},
                         {"identifier": "read-all", "commands": {"allow": ["exists", "read_file"]}},
                         {"identifier": "write-all", "commands": {"allow": ["remove"]}}],
         "sets": [{"identifier": "default", "permissions": ["allow-exists"]}]})"},
    {"permissions/global-shortcut.json",
     R"({"key": "global-shortcut", "commands": ["register"],
         "sets": [{"identifier": "default", "permissions": []}]})"},
    {"permissions/http.json", R"({"key": "http", "scopeKind": "url", "commands": ["fetch"]})"},
    {"permissions/shell.json",
     R"({"key": "shell", "scopeKind": "program", "commands": ["execute"]})"},
    {"scopes/fs.json",
     R"({"plugin": "fs", "sets": {"home-top": ["$HOME/*"], "both": ["@home-top", "$TEMP/**"]}})"},
    {"scopes/http.json",
     R"({"plugin": "http", "sets": {"collector": ["{origin:endpoints.collector}/e"]}})"},
    {"scopes/shell.json",
     R"({"plugin": "shell",
         "commands": {
           "echo": {"cmd": "$RESOURCE/bin/echo",
                    "args": {"first": ["-n"], "operands": [{"pattern": "[a-z]+"}]}},
           "tool": {"cmd": "/usr/bin/tool"}},
         "sets": {"run": ["echo", "tool"]}})"},
    {"capabilities/a-main.json",
     R"({"identifier": "main", "windows": ["b", "a", "b"],
         "permissions": [
           "core:default",
           {"identifier": "fs:allow-exists", "scope": "both"},
           "fs:scope-home-recursive",
           "global-shortcut:default",
           {"identifier": "shell:allow-execute", "scope": "run"},
           "fs:scope-temp-index"]})"},
    {"capabilities/b-other.json",
     R"({"identifier": "other", "windows": ["c*"],
         "permissions": [
           {"identifier": "fs:allow-read-file", "scope": "home-top"},
           "fs:scope-home-recursive",
           {"identifier": "http:allow-fetch", "scope": "collector"}]})"},
};

// googletest builds a new fixture object for each test, so each starts with its own scratch folder
// and a counter at zero. A configuration is a map from relative path to text, which write() turns
// into the folder that build_tables reads.
class AclGenerator : public ::testing::Test {
 protected:
  // Writes `files` as a configuration folder of its own and returns it.
  fs::path write(const Files& files) {
    // The counter goes up before use: the first call writes to `1` below the root, the second to
    // `2`. No configuration finds files left by an earlier one, which matters for cases that add a
    // file.
    const auto dir = root_ / std::to_string(++count_);
    for (const auto& [name, text] : files) {
      // Names such as `permissions/core.json` carry a folder, which has to exist before the stream
      // can create the file. A folder that an earlier name already made is no error.
      fs::create_directories((dir / name).parent_path());
      std::ofstream(dir / name) << text;
    }
    return dir;
  }

  // Declared ahead of root_, which is initialised from it: members are initialised in order of
  // declaration, so swapping the two would read an object not yet constructed.
  fw::testing::ScratchFolder scratch_{"acl"};
  fs::path root_ = scratch_.path();
  int count_ = 0;
};

std::vector<std::string> keys_of(const ctxgen::acl::Tables& tables) {
  std::vector<std::string> keys;
  for (const auto& [key, grants] : tables.allowed) keys.push_back(key);
  return keys;
}

TEST_F(AclGenerator, ResolvesCapabilitiesThroughTheCatalogue) {
  // `core:default` runs through two levels of sets: it names the default sets of `core:tray` and
  // `core:event`, which name the permissions of single commands. No permission list declares
  // `allow-set-icon`; it stands for the command `set_icon`, with the underscore written as a
  // hyphen.
  auto tables = ctxgen::acl::build_tables(write(kFixture));
  ASSERT_TRUE(tables) << tables.error();

  // "core:" is no part of a group; an empty default set grants nothing; a permission may
  // allow more than the command it is named after.
  EXPECT_EQ(
      keys_of(*tables),
      (std::vector<std::string>{"plugin:event|emit", "plugin:event|listen", "plugin:fs|exists",
                                "plugin:fs|read_file", "plugin:http|fetch", "plugin:shell|execute",
                                "plugin:tray|new", "plugin:tray|set_icon"}));
  // Of the two capabilities only `main` reaches `emit`, hence a single grant. Its entry
  // `core:default` is written without a scope, so the grant carries none.
  const auto& emit = tables->allowed.at("plugin:event|emit");
  ASSERT_EQ(emit.size(), 1u);
  EXPECT_EQ(emit[0].windows, (std::vector<std::string>{"a", "b"}));  // sorted, once each
  EXPECT_FALSE(emit[0].scope);

  // One grant per capability and permission; scopes numbered in source order.
  const auto& exists = tables->allowed.at("plugin:fs|exists");
  // `exists` is reached twice: by `fs:allow-exists` in a-main.json with scope `both`, and by
  // `fs:allow-read-file` in b-other.json, which also lists `exists`, with scope `home-top`. The
  // grants stay apart, so each set of labels keeps its own scope.
  ASSERT_EQ(exists.size(), 2u);
  EXPECT_EQ(exists[0].windows, (std::vector<std::string>{"a", "b"}));
  // Numbers go to the scoped entries in turn, a-main.json first: `both` is 1, `run` is 2, then
  // `home-top` is 3 and `collector` is 4 from b-other.json. Entries without a scope, such as
  // `fs:scope-home-recursive`, use up no number.
  EXPECT_EQ(exists[0].scope, 1u);
  EXPECT_EQ(exists[1].windows, (std::vector<std::string>{"c*"}));
  EXPECT_EQ(exists[1].scope, 3u);
  EXPECT_EQ(tables->allowed.at("plugin:shell|execute")[0].scope, 2u);
  EXPECT_EQ(tables->allowed.at("plugin:http|fetch")[0].scope, 4u);
  EXPECT_TRUE(tables->denied.empty());

  using ctxgen::acl::Json;
  struct Expected {
    std::string name, group, capability;
    std::vector<Json> allow;
  };
  const std::vector<Expected> scopes = {
      {"both", "fs", "main", {Json{{"path", "$HOME/*"}}, Json{{"path", "$TEMP/**"}}}},
      {"run",
       "shell",
       "main",
       {Json::parse(R"({"name": "echo", "cmd": "$RESOURCE/bin/echo",
                        "args": {"first": ["-n"], "operands": [{"pattern": "[a-z]+"}]}})"),
        Json::parse(R"({"name": "tool", "cmd": "/usr/bin/tool", "args": false})")}},
      {"home-top", "fs", "other", {Json{{"path", "$HOME/*"}}}},
      {"collector", "http", "other", {Json{{"url", "{origin:endpoints.collector}/e"}}}},
  };
  // The loop indexes both lists by `i`, so a difference in length has to end the test first.
  ASSERT_EQ(tables->scopes.size(), scopes.size());
  for (std::size_t i = 0; i < scopes.size(); ++i) {
    const auto& got = tables->scopes[i];
    EXPECT_EQ(got.number, i + 1);
    EXPECT_EQ(got.name, scopes[i].name) << i;
    EXPECT_EQ(got.group, scopes[i].group) << i;
    EXPECT_EQ(got.capability, scopes[i].capability) << i;
    EXPECT_EQ(got.allow, scopes[i].allow) << i;
  }

  // Folder grants (permissions without commands) make the global scope, each entry once.
  ASSERT_EQ(tables->global.size(), 1u);
  EXPECT_EQ(tables->global.at("fs").allow,
            (std::vector<Json>{Json{{"path", "$HOME"}}, Json{{"path", "$HOME/**"}},
                               Json{{"path", "$TEMP"}}}));
}

TEST_F(AclGenerator, DumpListsEveryKeyWithItsLabelsAndScopeNames) {
  auto tables = ctxgen::acl::build_tables(write(kFixture));
  ASSERT_TRUE(tables) << tables.error();
  // A line holds the key, the labels and, where a grant has a scope, the scope names, parted by
  // tabs. `plugin:fs|exists` joins its two grants: `a,b` with `c*`, and `both` with `home-top`. A
  // line without scopes ends after the labels, with no trailing tab. The folder grants of the
  // global scope do not appear.
  EXPECT_EQ(ctxgen::acl::dump_text(*tables),
            "plugin:event|emit\ta,b\n"
            "plugin:event|listen\ta,b\n"
            "plugin:fs|exists\ta,b,c*\tboth,home-top\n"
            "plugin:fs|read_file\tc*\thome-top\n"
            "plugin:http|fetch\tc*\tcollector\n"
            "plugin:shell|execute\ta,b\trun\n"
            "plugin:tray|new\ta,b\n"
            "plugin:tray|set_icon\ta,b\n");
}

// What the generator writes is what the run time's gate decides on.
TEST_F(AclGenerator, EmittedTablesDriveTheRunTimeGate) {
  // Goes the whole way from configuration to files on disk, back through the run time's parser and
  // into a gate, so a difference between the format written and the format read shows up here.
  auto tables = ctxgen::acl::build_tables(write(kFixture));
  ASSERT_TRUE(tables) << tables.error();
  // The name cannot meet those of write(), whose folders are plain numbers. The test does not
  // create this folder, so emit has to.
  const auto out = root_ / "out";
  const auto dump = root_ / "dump.txt";
  ASSERT_TRUE(ctxgen::acl::emit(*tables, {out, "acl", "ns::acl", dump}));
  for (const char* name : {"acl.json", "acl.cpp", "acl.h"}) {
    EXPECT_TRUE(fs::exists(out / name)) << name;
  }
  std::ifstream dumped(dump);
  std::stringstream dumped_text;
  dumped_text << dumped.rdbuf();
  EXPECT_EQ(dumped_text.str(), ctxgen::acl::dump_text(*tables));

  std::ifstream in(out / "acl.json");
  std::stringstream text;
  text << in.rdbuf();
  // The setting has more than an origin. The placeholder keeps scheme, host and port 8443 and
  // drops `/ignored?x`; the scope's own `/e` then follows. Only the parser below receives the
  // settings, so the gate depends on what the parsed tables took from them.
  const fw::InstallationSettings settings(
      nlohmann::json{{"endpoints", {{"collector", "https://c.example:8443/ignored?x"}}}});
  auto parsed = fw::parse_acl_tables(text.str(), settings);
  ASSERT_TRUE(parsed) << parsed.error();
  // The tables are moved out of `parsed`, which must not be read after this line.
  const fw::Gate gate(std::make_shared<const fw::AclTables>(std::move(*parsed)));

  auto exists = gate.decide("plugin:fs|exists", "a", true);
  ASSERT_TRUE(exists) << exists.error();
  using nlohmann::json;
  // Label `a` belongs to `main`, so scope 1 supplies the first two entries, and the three global
  // `fs` entries follow in the order of the table.
  EXPECT_EQ(exists->allow, (std::vector<json>{{{"path", "$HOME/*"}},
                                              {{"path", "$TEMP/**"}},
                                              {{"path", "$HOME"}},
                                              {{"path", "$HOME/**"}},
                                              {{"path", "$TEMP"}}}));
  // `cx` matches the label pattern `c*`. The group `http` has no global scope, so the decision
  // holds just the one entry of scope 4.
  auto fetch = gate.decide("plugin:http|fetch", "cx", true);
  ASSERT_TRUE(fetch) << fetch.error();
  EXPECT_EQ(fetch->allow, (std::vector<json>{{{"url", "https://c.example:8443/e"}}}));
  // Only `other`, with `c*`, grants `fetch`, so label `a` is refused. The text is compared in
  // full.
  EXPECT_EQ(gate.decide("plugin:http|fetch", "a", true).error(),
            "Command plugin:http|fetch not allowed by ACL");
  // `main` lists `global-shortcut:default`, but that set is empty, so `a` still may not call
  // `register`.
  EXPECT_FALSE(gate.decide("plugin:global-shortcut|register", "a", true));
}

// Each case changes a configuration that the first test shows to build, so a failure here comes
// from the change. The message has to lead to the spot.
TEST_F(AclGenerator, FaultsStopTheBuildNamingFileAndKey) {
  struct Case {
    const char* what;
    Files changes;                      // replaced or added files
    // Only fragments are required, in whatever order, so the wording between them may change. For
    // the empty label they are the file, `windows[0]` and `empty`.
    std::vector<std::string> expected;  // parts of the message
  };
  // A replaced file loses everything the fixture had in it, which can leave a second fault behind.
  // With `zip` as the only command and no sets, a-main.json asks for a `run` set that is gone, yet
  // the message must name `commands.zip.cmd`. The case of the set that spans groups changes two
  // files, since its fault needs both the mixed set and a capability that attaches a scope to it.
  const std::vector<Case> cases = {
      {"unclosed class in a label",
       {{"capabilities/b-other.json",
         R"({"identifier": "other", "windows": ["tr[ay"], "permissions": []})"}},
       {"capabilities/b-other.json", "windows[0]", "tr[ay", "never closed"}},
      {"empty label",
       {{"capabilities/b-other.json",
         R"({"identifier": "other", "windows": [""], "permissions": []})"}},
       {"capabilities/b-other.json", "windows[0]", "empty"}},
      {"argument pattern that does not compile",
       {{"scopes/shell.json",
         R"({"plugin": "shell",
             "commands": {"x": {"cmd": "/bin/x", "args": {"operands": [{"pattern": "(a"}]}}},
             "sets": {"run": ["x"]}})"}},
       {"scopes/shell.json", "commands.x", "args.operands[0].pattern", "does not compile"}},
      {"argument rule of the old positional form",
       {{"scopes/shell.json",
         R"({"plugin": "shell", "commands": {"x": {"cmd": "/bin/x", "args": ["-r"]}},
             "sets": {"run": ["x"]}})"}},
       {"scopes/shell.json", "commands.x", "args", "not an object"}},
      {"a program that takes any argument at all",
       {{"scopes/shell.json",
         R"({"plugin": "shell", "commands": {"x": {"cmd": "/bin/x", "args": true}},
             "sets": {"run": ["x"]}})"}},
       {"scopes/shell.json", "commands.x", "args", "not an object"}},
      {"unknown permission",
       {{"capabilities/b-other.json",
         R"({"identifier": "other", "windows": ["c"], "permissions": ["fs:allow-exsts"]})"}},
       {"capabilities/b-other.json", "permissions[0]", "fs:allow-exsts", "allow-exsts"}},
      {"unknown manifest",
       {{"capabilities/b-other.json",
         R"({"identifier": "other", "windows": ["c"], "permissions": ["nope:default"]})"}},
       {"capabilities/b-other.json", "permissions[0]", "no manifest \"nope\""}},
      {"unknown scope set",
       {{"capabilities/b-other.json",
         R"({"identifier": "other", "windows": ["c"],
             "permissions": [{"identifier": "fs:allow-exists", "scope": "wide"}]})"}},
       {"capabilities/b-other.json", "permissions[0]", "no scope set \"wide\"", "scopes/fs.json"}},
      {"scope attached to a group that takes none",
       {{"capabilities/b-other.json",
         R"({"identifier": "other", "windows": ["c"],
             "permissions": [{"identifier": "core:default", "scope": "home-top"}]})"}},
       {"capabilities/b-other.json", "permissions[0]", "no scope sets"}},
      {"scope attached to a set that spans groups",
       {{"permissions/http.json",
         R"({"key": "http", "scopeKind": "url", "commands": ["fetch"],
             "sets": [{"identifier": "mixed", "permissions": ["allow-fetch", "fs:allow-exists"]}]})"},
        {"capabilities/b-other.json",
         R"({"identifier": "other", "windows": ["c"],
             "permissions": [{"identifier": "http:mixed", "scope": "collector"}]})"}},
       {"capabilities/b-other.json", "permissions[0]", "fs:allow-exists"}},
      {"set member of another manifest missing",
       {{"permissions/core.json",
         R"({"key": "core", "commands": [],
             "sets": [{"identifier": "default", "permissions": ["core:menu:default"]}]})"}},
       {"permissions/core.json", "\"default\"", "core:menu:default", "no manifest \"core:menu\""}},
      {"set that includes itself",
       {{"permissions/core.json",
         R"({"key": "core", "commands": [],
             "sets": [{"identifier": "default", "permissions": ["core:default"]}]})"}},
       {"permissions/core.json", "includes itself"}},
      {"permission that allows a command the manifest lacks",
       {{"permissions/http.json",
         R"({"key": "http", "scopeKind": "url", "commands": ["fetch"],
             "permissions": [{"identifier": "all", "commands": {"allow": ["fetch", "fetch_all"]}}]})"}},
       {"permissions/http.json", "permissions[0].commands.allow", "fetch_all"}},
      {"reserved manifest key",
       {{"permissions/app.json", R"({"key": "__app-acl__", "commands": ["run_bin"]})"}},
       {"permissions/app.json", "key", "__app-acl__"}},
      {"two manifests with one key",
       {{"permissions/http2.json", R"({"key": "http", "commands": []})"}},
       {"permissions/http2.json", "key", "permissions/http.json"}},
      {"misspelt member",
       {{"capabilities/b-other.json",
         R"({"identifier": "other", "windows": ["c"], "permisions": []})"}},
       {"capabilities/b-other.json", "permisions", "unknown member"}},
      {"not JSON",
       {{"scopes/fs.json", "{\"plugin\": \"fs\","}},
       {"scopes/fs.json", "not valid JSON"}},
      {"path pattern without a folder variable",
       {{"scopes/fs.json", R"({"plugin": "fs", "sets": {"etc": ["/etc/**"]}})"}},
       {"scopes/fs.json", "sets.etc[0]", "/etc/**", "folder variable"}},
      {"unknown folder variable",
       {{"scopes/fs.json", R"({"plugin": "fs", "sets": {"x": ["$HOMEDIR/**"]}})"}},
       {"scopes/fs.json", "sets.x[0]", "$HOMEDIR"}},
      {"parent component in a path pattern",
       {{"scopes/fs.json", R"({"plugin": "fs", "sets": {"x": ["$HOME/../**"]}})"}},
       {"scopes/fs.json", "sets.x[0]", "\"..\""}},
      {"unknown base-directory variable",
       {{"permissions/fs.json",
         R"({"key": "fs", "scopeKind": "path", "commands": [],
             "baseDirectories": {"home": ["$HOMES"]}})"}},
       {"permissions/fs.json", "baseDirectories.home[0]", "$HOMES"}},
      {"program found through PATH",
       {{"scopes/shell.json",
         R"({"plugin": "shell", "commands": {"zip": {"cmd": "zip"}}, "sets": {}})"}},
       {"scopes/shell.json", "commands.zip.cmd", "PATH"}},
      {"program relative to the working folder",
       {{"scopes/shell.json",
         R"({"plugin": "shell", "commands": {"k": {"cmd": "bin/kill-all.sh"}}, "sets": {}})"}},
       {"scopes/shell.json", "commands.k.cmd"}},
      {"program in a folder pages may write",
       {{"scopes/shell.json",
         R"({"plugin": "shell", "commands": {"k": {"cmd": "$HOME/k"}}, "sets": {}})"}},
       {"scopes/shell.json", "commands.k.cmd", "$HOME/k"}},
      {"unknown named command in a set",
       {{"scopes/shell.json", R"({"plugin": "shell", "sets": {"run": ["exec-nothing"]}})"}},
       {"scopes/shell.json", "sets.run[0]", "exec-nothing"}},
      {"scope sets that include each other",
       {{"scopes/fs.json", R"({"plugin": "fs", "sets": {"a": ["@b"], "b": ["@a"]}})"}},
       {"scopes/fs.json", "includes itself"}},
      {"address that is no http(s) address",
       {{"scopes/http.json", R"({"plugin": "http", "sets": {"c": ["ftp://x/e"]}})"}},
       {"scopes/http.json", "sets.c[0]", "ftp://x/e"}},
      {"scope sets for a group without scopes",
       {{"scopes/tray.json", R"({"plugin": "tray", "sets": {}})"}},
       {"scopes/tray.json", "plugin", "tray"}},
  };
  for (const auto& c : cases) {
    Files files = kFixture;
    // A known name, such as `scopes/shell.json`, replaces the whole text of that file; a new one,
    // such as `permissions/http2.json`, adds a file. `files` is a fresh copy each time, so changes
    // do not pile up.
    for (const auto& [name, text] : c.changes) files[name] = text;
    auto tables = ctxgen::acl::build_tables(write(files));
    // A case that builds ends the whole test, later cases included, because the loop below reads
    // an error that a successful result does not have.
    ASSERT_FALSE(tables) << c.what;
    for (const auto& part : c.expected) {
      // A missing part does not end the loop, so one run shows all the parts that a message lacks.
      EXPECT_NE(tables.error().find(part), std::string::npos)
          << c.what << ": \"" << part << "\" missing in: " << tables.error();
    }
  }
}

}  // namespace
