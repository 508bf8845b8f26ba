// The program's resolved access-control tables, as the build embedded them: every command key
// and the windows that may call it, the numbered scopes and what they hold, the global
// file-system scope.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fw/acl.h"
#include "fw/gate.h"
#include "fw/installation_settings.h"
#include "vantorel_acl.h"

namespace vantorel {
namespace {

using nlohmann::json;
using Keys = std::set<std::string>;

// These ten labels serve twice: the tests loop over them to ask what a window may call, and they
// are the complete set of names a grant may list. A window added to the tables also needs an entry
// in the expected and counts maps below, because both are read with at(), which throws on a
// missing label.
const std::vector<std::string> kLabels = {"tray",   "splash", "app",       "settings", "onboarding",
                                          "update", "report", "translate", "grammar",  "auth"};

// The function-local static parses the embedded table once, on the first call, and hands the same
// constant object to the tests after that. If parsing fails, the exception leaves the static
// uninitialised, so the calling test fails with the parser's text and the next caller tries again.
const fw::AclTables& tables() {
  static const fw::AclTables parsed = [] {
    // The event collector's address comes from these settings and not from the embedded table. The
    // http scopes checked further down are expected to carry this host in their url.
    const fw::InstallationSettings settings(
        json{{"endpoints", {{"event_collector", "https://events.example"}}}});
    auto result = fw::parse_acl_tables(vantorel_acl_table(), settings);
    if (!result) throw std::runtime_error(result.error());
    return std::move(*result);
  }();
  return parsed;
}

// "group: a, b, c" lines -> {"plugin:group|a", ...}
Keys keys(std::string_view text) {
  // For example, "  os: arch, version" gives "plugin:os|arch" and "plugin:os|version". The result
  // is a set, so order and repeated names in the text make no difference.
  Keys out;
  std::istringstream lines{std::string(text)};
  std::string line;
  while (std::getline(lines, line)) {
    const auto colon = line.find(':');
    // The raw strings begin with an empty line and end with a blank one; having no colon, these
    // are skipped here.
    if (colon == std::string::npos) continue;
    auto group = line.substr(0, colon);
    group.erase(0, group.find_first_not_of(' '));
    std::istringstream names(line.substr(colon + 1));
    std::string name;
    while (std::getline(names, name, ',')) {
      name.erase(0, name.find_first_not_of(' '));
      // For a blank name find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole name
      // is erased and the next line drops it. A trailing comma therefore adds no key.
      name.erase(name.find_last_not_of(' ') + 1);
      if (!name.empty()) out.insert("plugin:" + group + "|" + name);
    }
  }
  return out;
}

// The left operand is taken by value, so kCommon and the other shared sets stay as they are when
// sums are built from them. It is a set union: a key on both sides counts once, as "os: version"
// does in the tray's sum.
Keys operator+(Keys a, const Keys& b) {
  a.insert(b.begin(), b.end());
  return a;
}

// Holds the 46 keys that every one of the ten windows has. A name added here is expected for each
// of them, so it shifts all the totals in the counts map.
const Keys kCommon = keys(R"(
  app: name, version, framework_version
  event: emit, emit_to, listen, unlisten
  log: log
  notification: is_permission_granted
  os: version
  path: basename, dirname, extname, is_absolute, join, normalize, resolve, resolve_directory
  process: exit, restart
  store: clear, delete, entries, get, get_store, has, keys, length, load, reload, reset, save, set, values
  webview: create_webview_window
  window: close, get_all_windows, hide, internal_toggle_maximize, minimize, set_effects, set_focus, set_size, show, start_dragging, toggle_maximize
)");

// The 24 file-system commands, granted as a block to tray, app, settings and onboarding. The
// report and splash windows list their few fs commands by hand instead.
const Keys kAllFs = keys(R"(
  fs: copy_file, create, exists, fstat, ftruncate, lstat, mkdir, open, read, read_dir, read_file, read_text_file, read_text_file_lines, read_text_file_lines_next, remove, rename, seek, stat, truncate, unwatch, watch, write, write_file, write_text_file
)");

const Keys kUpdater = keys("updater: check, download, download_and_install, enabled, install");
const Keys kDialogs = keys("dialog: ask, confirm, message, open, save");

// Turns the table round, from key to windows into window to keys. Labels are compared as plain
// strings, with no wildcard matching; that is enough because another test insists that grants list
// nothing but the known labels. A key granted to the window by several grants enters the set once.
Keys commands_of(const std::string& label) {
  Keys out;
  for (const auto& [key, grants] : tables().allowed) {
    for (const auto& grant : grants) {
      if (std::find(grant.windows.begin(), grant.windows.end(), label) != grant.windows.end()) {
        out.insert(key);
      }
    }
  }
  return out;
}

TEST(AclTables, EveryWindowGetsExactlyItsCommands) {
  // Each window's set is the shared blocks plus its own extras. For onboarding that is 46 common
  // keys, 24 file-system keys and 3 extras, which makes the 73 in the counts map.
  const std::map<std::string, Keys> expected = {
      {"tray", kCommon + kAllFs + kUpdater + keys(R"(
         deep-link: get_current
         global-shortcut: register
         http: fetch, fetch_cancel, fetch_read_body, fetch_send
         menu: append, create_default, get, insert, is_checked, is_enabled, items, new, popup, prepend, remove, remove_at, set_accelerator, set_as_app_menu, set_as_help_menu_for_nsapp, set_as_window_menu, set_as_windows_menu_for_nsapp, set_checked, set_enabled, set_icon, set_text, text
         notification: batch, cancel, check_permissions, create_channel, delete_channel, get_active, get_pending, list_channels, notify, permission_state, register_action_types, register_listener, remove_active, request_permission, show
         os: arch, exe_extension, family, locale, os_type, platform, version
         shell: execute, open, spawn, stdin_write
         tray: get_by_id, new, remove_by_id, set_icon, set_icon_as_template, set_menu, set_show_menu_on_left_click, set_temp_dir_path, set_title, set_tooltip, set_visible
         window: center, is_visible, outer_size, scale_factor, title, url
       )")},
      {"app", kCommon + kAllFs + kUpdater + kDialogs + keys(R"(
         autostart: disable, enable, is_enabled
         global-shortcut: unregister
         notification: notify
         shell: execute, kill, open, spawn
         window: set_always_on_top, set_title
       )")},
      {"settings", kCommon + kAllFs + kUpdater + kDialogs + keys(R"(
         autostart: disable, enable, is_enabled
         global-shortcut: register, unregister
         shell: open, spawn
       )")},
      {"onboarding", kCommon + kAllFs + keys(R"(
         shell: execute, open
         window: set_always_on_top
       )")},
      {"update", kCommon + kUpdater + keys(R"(
         autostart: disable, enable, is_enabled
         resources: close
       )")},
      {"report", kCommon + keys(R"(
         dialog: open
         fs: exists, read_file
         shell: execute, open
       )")},
      {"splash", kCommon + keys(R"(
         fs: read_file
         window: set_always_on_top
       )")},
      {"translate", kCommon},
      {"grammar", kCommon},
      {"auth", kCommon},
  };
  // These totals are written out as numbers, independent of what keys() makes of the texts above.
  // A name lost in parsing or swallowed as a duplicate shows up here as a wrong size.
  const std::map<std::string, std::size_t> counts = {
      {"tray", 145},  {"app", 91},    {"settings", 87},  {"onboarding", 73}, {"update", 55},
      {"report", 51}, {"splash", 48}, {"translate", 46}, {"grammar", 46},    {"auth", 46}};

  EXPECT_EQ(kCommon.size(), 46u);
  // The 158 keys are the tray's 145 plus 13 it lacks: five dialog, three autostart, two window,
  // and one each of global-shortcut, shell and resources.
  EXPECT_EQ(tables().allowed.size(), 158u);
  Keys all;
  for (const auto& label : kLabels) {
    const auto got = commands_of(label);
    // Comparing whole sets catches a surplus grant as well as a missing one.
    EXPECT_EQ(got, expected.at(label)) << label;
    EXPECT_EQ(got.size(), counts.at(label)) << label;
    all.insert(got.begin(), got.end());
  }
  EXPECT_EQ(all.size(), 158u);  // no key is granted to nobody
}

TEST(AclTables, GrantsAreLocalPlainLabelsAndNothingIsDenied) {
  EXPECT_TRUE(tables().denied.empty());
  for (const auto& [key, grants] : tables().allowed) {
    // A key with an empty grant list would pass the inner loop without a single check, so it is
    // caught here first.
    ASSERT_FALSE(grants.empty()) << key;
    for (const auto& grant : grants) {
      EXPECT_TRUE(grant.local) << key;
      EXPECT_TRUE(grant.webviews.empty()) << key;
      EXPECT_TRUE(std::is_sorted(grant.windows.begin(), grant.windows.end())) << key;
      for (const auto& pattern : grant.windows) {
        // A wildcard such as "*" would fail here, since it is not one of the labels. This is what
        // allows commands_of to compare names literally.
        EXPECT_NE(std::find(kLabels.begin(), kLabels.end(), pattern), kLabels.end())
            << key << ": " << pattern;
      }
    }
  }
}

TEST(AclTables, NoWindowMayCallThePositioner) {
  for (const auto& [key, grants] : tables().allowed) {
    // The bar belongs to the prefix, so a plugin whose name merely starts with "positioner" would
    // not be caught by mistake.
    EXPECT_FALSE(key.starts_with("plugin:positioner|")) << key;
  }
}

// Builds one {"path": pattern} object for each pattern and keeps the given order. The results are
// compared as vectors, so the order of patterns in the expectations matters.
std::vector<json> paths(std::initializer_list<const char*> patterns) {
  std::vector<json> out;
  for (const char* pattern : patterns) out.push_back({{"path", pattern}});
  return out;
}

// Keeps the order of the entries. An entry without a text "name" makes nlohmann::json throw, which
// fails the calling test.
std::vector<std::string> names_of(const std::vector<json>& entries) {
  std::vector<std::string> names;
  for (const auto& entry : entries) names.push_back(entry.at("name").get<std::string>());
  return names;
}

// Written into the tool library and the update staging folder only by the program itself:
// every file-system grant that writes carries this denial.
const std::vector<json> kProgramOnlyFolders =
    paths({"$APPDATA/lib", "$APPDATA/lib/**", "$APPDATA/updates", "$APPDATA/updates/**"});
// Bare command names, without the "plugin:fs|" prefix that writes() strips before looking here. A
// new fs command that writes to a path has to be added, or the tests will expect its grants to
// carry no denial.
const std::set<std::string> kWritingCommands = {
    "mkdir",    "create", "copy_file", "remove",     "rename",
    "truncate", "open",   "write",     "write_file", "write_text_file"};

// "plugin:fs|mkdir" loses its ten-character prefix and "mkdir" is found, so it writes.
// "plugin:dialog|open" fails the prefix test and does not, although "open" is in the set. The
// prefix test has to come first, as substr throws when the key is shorter than the prefix.
bool writes(const std::string& key) {
  constexpr std::string_view kPrefix = "plugin:fs|";
  return key.starts_with(kPrefix) && kWritingCommands.contains(key.substr(kPrefix.size()));
}

// The scopes of the scope sets, in source order; the file-system grants that write carry a
// scope of their own besides, which holds the denial of the program's own folders.
TEST(AclTables, TwentyFourScopeSetsInSourceOrder) {
  // One expected row: a scope and the single window and command it is attached to. The number
  // counts only scopes that allow something, so it is not an index into tables().scopes.
  struct Scope {
    std::size_t number;  // among the scope sets' scopes
    const char* name;
    const char* label;
    const char* key;
  };
  // Names repeat, for instance "home-tree" at 3, 4 and 24, so the number and not the name
  // identifies a scope. Inserting a scope set in the source shifts the numbers of the rows after
  // it.
  const Scope expected[] = {
      {1, "wide-tree", "app", "plugin:fs|exists"},
      {2, "home-temp-tree", "app", "plugin:fs|copy_file"},
      {3, "home-tree", "app", "plugin:fs|remove"},
      {4, "home-tree", "app", "plugin:fs|stat"},
      {5, "app-execute", "app", "plugin:shell|execute"},
      {6, "app-spawn", "app", "plugin:shell|spawn"},
      {7, "onboarding-top", "onboarding", "plugin:fs|exists"},
      {8, "onboarding-execute", "onboarding", "plugin:shell|execute"},
      {9, "log-tree", "report", "plugin:fs|read_file"},
      {10, "temp-tree", "report", "plugin:fs|exists"},
      {11, "report-execute", "report", "plugin:shell|execute"},
      {12, "settings-spawn", "settings", "plugin:shell|spawn"},
      {13, "home-top", "settings", "plugin:fs|remove"},
      {14, "home-top", "settings", "plugin:fs|exists"},
      {15, "log-tree", "splash", "plugin:fs|read_file"},
      {16, "wide-tree", "tray", "plugin:fs|exists"},
      {17, "home-temp-tree", "tray", "plugin:fs|copy_file"},
      {18, "tray-execute", "tray", "plugin:shell|execute"},
      {19, "tray-spawn", "tray", "plugin:shell|spawn"},
      {20, "event-collector", "tray", "plugin:http|fetch"},
      {21, "event-collector", "tray", "plugin:http|fetch_cancel"},
      {22, "event-collector", "tray", "plugin:http|fetch_read_body"},
      {23, "event-collector", "tray", "plugin:http|fetch_send"},
      {24, "home-tree", "tray", "plugin:fs|remove"},
  };
  // A scope set's scope is attached to exactly one grant; a denial to the grants of its
  // permission's commands.
  std::map<std::size_t, std::vector<std::pair<std::string, std::string>>> attached;
  // Inverts the grants into scope number -> (window, command) pairs. A grant for two windows adds
  // two pairs, and grants without a scope are left out.
  for (const auto& [key, grants] : tables().allowed) {
    for (const auto& grant : grants) {
      if (!grant.scope) continue;
      for (const auto& label : grant.windows) attached[*grant.scope].emplace_back(label, key);
    }
  }
  std::vector<std::size_t> of_sets;  // scope numbers, from 1
  // Grants refer to scopes by numbers starting at 1 while the vector starts at 0, hence the number
  // - 1 wherever a scope is looked up.
  for (std::size_t number = 1; number <= tables().scopes.size(); ++number) {
    const auto& scope = tables().scopes[number - 1];
    // operator[] adds an empty list for a number that no grant uses, so an unattached scope fails
    // here. Stopping at once also protects the later loop, which reads attached[number][0].
    ASSERT_FALSE(attached[number].empty()) << scope.name;
    // An empty allow list marks a scope that exists just to deny. It must hold exactly the four
    // program folders and be attached to writing commands alone, but it may serve many grants; a
    // scope that allows something must have one window and one command.
    if (scope.entries.allow.empty()) {
      EXPECT_EQ(scope.entries.deny, kProgramOnlyFolders) << scope.name;
      for (const auto& [label, key] : attached[number]) EXPECT_TRUE(writes(key)) << key;
    } else {
      EXPECT_EQ(attached[number].size(), 1u) << scope.name;
      of_sets.push_back(number);
    }
  }
  // The rows below index of_sets up to position 23, so a wrong count has to end the test here.
  ASSERT_EQ(of_sets.size(), 24u);
  for (const auto& scope : expected) {
    // Two steps lead from a row to its scope: the row's number picks an element of of_sets, and
    // that element is the number in the table. If table scope 1 were a pure denial, of_sets[0]
    // would be 2 and row 1 would be checked against scopes[1].
    const auto number = of_sets[scope.number - 1];
    EXPECT_EQ(tables().scopes[number - 1].name, scope.name) << scope.number;
    EXPECT_EQ(attached[number],
              (std::vector<std::pair<std::string, std::string>>{{scope.label, scope.key}}))
        << scope.number;
  }

  const std::map<std::string, std::vector<json>> path_sets = {
      {"wide-tree", paths({"$APPDATA/**", "$TEMP/**", "$RESOURCE/**", "$HOME/**"})},
      {"home-temp-tree", paths({"$HOME/**", "$TEMP/**"})},
      {"home-tree", paths({"$HOME/**"})},
      {"home-top", paths({"$HOME/*"})},
      {"onboarding-top", paths({"$TEMP/*", "$RESOURCE/*", "$APPDATA/*"})},
      {"log-tree", paths({"$APPLOG/**"})},
      {"temp-tree", paths({"$TEMP/**"})},
  };
  const std::vector<std::string> tools = {
      "exec-magick",   "exec-sips",        "exec-ffmpeg",   "exec-ffprobe",  "exec-yt-dlp",
      "exec-kill-all", "exec-gs",          "exec-pdftopng", "exec-pdftoppm", "exec-pdftohtml",
      "exec-woff2",    "exec-fontforge",   "exec-cwebp",    "exec-pngquant", "exec-jpegoptim",
      "exec-jpegtran", "exec-rsvg-convert"};
  // Puts names before and after the 17 shared tools, in order. "app-execute" becomes sips, open,
  // the 17 tools and bin/kill-all.sh, 20 names in all.
  auto with = [&](std::vector<std::string> before, std::vector<std::string> after) {
    before.insert(before.end(), tools.begin(), tools.end());
    before.insert(before.end(), after.begin(), after.end());
    return before;
  };
  const std::map<std::string, std::vector<std::string>> shell_sets = {
      {"app-execute", with({"sips", "open"}, {"bin/kill-all.sh"})},
      {"app-spawn", with({}, {"open"})},
      {"settings-spawn", tools},
      {"onboarding-execute", tools},
      {"report-execute", tools},
      {"tray-execute", with({"exec-zip"}, {})},
      {"tray-spawn", tools},
  };
  for (const auto number : of_sets) {
    const auto& scope = tables().scopes[number - 1];
    const auto& key = attached[number][0].second;
    // The deny list depends on the command, not on the scope's name. Scopes 3 and 4 are both
    // "home-tree", but the one for fs|remove must carry the four program folders and the one for
    // fs|stat must deny nothing.
    EXPECT_EQ(scope.entries.deny, writes(key) ? kProgramOnlyFolders : std::vector<json>{})
        << scope.name << " " << key;
    if (scope.group == "fs") {
      EXPECT_EQ(scope.entries.allow, path_sets.at(scope.name)) << scope.name;
    } else if (scope.group == "shell") {
      EXPECT_EQ(names_of(scope.entries.allow), shell_sets.at(scope.name)) << scope.name;
    } else {
      // Whatever is neither fs nor shell must be http, so a scope of a new group fails here until
      // it gets a branch of its own.
      EXPECT_EQ(scope.group, "http");
      EXPECT_EQ(scope.entries.allow,
                (std::vector<json>{{{"url", "https://events.example/app/vantorelEvent"}}}));
    }
  }
}

TEST(AclTables, NoWindowWritesIntoTheToolLibrary) {
  // The gate receives its own copy of the tables, so the cached ones stay out of its reach.
  const fw::Gate gate(std::make_shared<const fw::AclTables>(tables()));
  int writing = 0;
  for (const auto& [key, grants] : tables().allowed) {
    if (!key.starts_with("plugin:fs|")) continue;
    for (const auto& label : kLabels) {
      auto scope = gate.decide(key, label, true);
      // No scope comes back for a window that may not call the key, and such pairs are skipped.
      // Only permitted pairs are judged.
      if (!scope) continue;
      // std::includes requires both ranges to be sorted. kProgramOnlyFolders is written in
      // ascending order for this, and an entry added there has to keep that order. Further denials
      // in the scope do not disturb the match.
      const bool denied = std::includes(scope->deny.begin(), scope->deny.end(),
                                        kProgramOnlyFolders.begin(), kProgramOnlyFolders.end());
      // The check works in both directions: a writing command must have all four denials, and a
      // reading command must not have the full set.
      EXPECT_EQ(denied, writes(key)) << key << " from " << label;
      writing += writes(key) ? 1 : 0;
    }
  }
  // If no writing command were permitted, the loop would prove nothing about the denials and still
  // pass.
  EXPECT_GT(writing, 0);
}

TEST(AclTables, GlobalFileSystemScope) {
  ASSERT_EQ(tables().global.size(), 1u);
  const auto& fs = tables().global.at("fs");
  EXPECT_EQ(fs.allow, paths({"$APPDATA", "$APPDATA/**", "$RESOURCE", "$RESOURCE/**", "$TEMP",
                             "$TEMP/**", "$DATA", "$DATA/**", "$HOME", "$HOME/**"}));
  EXPECT_TRUE(fs.deny.empty());
}

TEST(AclTables, ProgramsLieAtFixedPlaces) {
  // Never a PATH lookup, never relative to a working folder a page may choose.
  const std::map<std::string, std::string> fixed = {
      {"exec-zip", "/usr/bin/zip"},
      {"sips", "$RESOURCE/bin/sips"},
      {"exec-sips", "$RESOURCE/bin/sips"},
      {"open", "$RESOURCE/bin/open"},
      {"bin/kill-all.sh", "$RESOURCE/bin/kill-all.sh"},
      {"exec-magick", "$APPDATA/lib/magick/Magick.app/Contents/MacOS/magick"},
      {"exec-ffmpeg", "$APPDATA/lib/ffmpeg/ffmpeg"},
      {"exec-ffprobe", "$APPDATA/lib/ffmpeg/ffprobe"},
      {"exec-yt-dlp", "$APPDATA/lib/yt-dlp_macos/yt-dlp_macos"},
      {"exec-kill-all", "$APPDATA/lib/scripts/kill-all.sh"},
      {"exec-gs", "$APPDATA/lib/gs/gs"},
      {"exec-pdftopng", "$APPDATA/lib/xpdf/pdftopng"},
      {"exec-pdftoppm", "$APPDATA/lib/xpdf/pdftoppm"},
      {"exec-pdftohtml", "$APPDATA/lib/xpdf/pdftohtml"},
      {"exec-woff2", "$APPDATA/lib/woff2/woff2_decompress"},
      {"exec-fontforge", "$APPDATA/lib/fontforge/FontForge.app/Contents/MacOS/FontForge"},
      {"exec-cwebp", "$APPDATA/lib/webp-x86_64/bin/cwebp"},
      {"exec-pngquant", "$APPDATA/lib/pngquant/pngquant"},
      {"exec-jpegoptim", "$APPDATA/lib/jpegoptim/jpegoptim"},
      {"exec-jpegtran", "$APPDATA/lib/webp-x86_64/bin/jpegtran"},
      {"exec-rsvg-convert", "$APPDATA/lib/magick/Magick.app/Contents/MacOS/rsvg-convert"},
  };
  // Collects names, not paths: "sips" and "exec-sips" share one program but count as two.
  std::set<std::string> seen;
  for (const auto& scope : tables().scopes) {
    if (scope.group != "shell") continue;
    for (const auto& entry : scope.entries.allow) {
      const auto name = entry.at("name").get<std::string>();
      seen.insert(name);
      // at() throws for a command name that the list above does not know, so a new shell command
      // fails the test until its place is written down.
      EXPECT_EQ(entry.at("cmd"), fixed.at(name)) << name;
      // Every command has its argument rule: none takes any list of values.
      EXPECT_TRUE(entry.at("args").is_object()) << name;
    }
  }
  // Each seen name was found in the list, so equal sizes mean that each listed name was also seen:
  // 17 tools plus exec-zip, sips, open and bin/kill-all.sh make 21.
  EXPECT_EQ(seen.size(), fixed.size());
}

}  // namespace
}  // namespace vantorel
