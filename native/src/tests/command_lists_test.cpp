// The command lists stay in step: every plugin declares exactly the commands its permission file
// names (in both directions), and every command the page wrappers call exists natively.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>

#include "commands/registry.h"
#include "plugins.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kSource = VANTOREL_SOURCE_DIR;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Group name (the manifest key without "core:") -> the commands of its permission file.
std::map<std::string, std::set<std::string>> permission_commands() {
  std::map<std::string, std::set<std::string>> groups;
  for (const auto& entry : fs::directory_iterator(kSource / "native/config/permissions")) {
    const auto manifest = json::parse(read_file(entry.path()));
    auto key = manifest.at("key").get<std::string>();
    if (key.starts_with("core:")) key.erase(0, 5);
    const auto commands = manifest.value("commands", std::vector<std::string>());
    if (commands.empty()) continue;  // "core" only gathers the default sets of the others
    groups[key].insert(commands.begin(), commands.end());
  }
  return groups;
}

// Plugin name -> the commands it declares (also those it answers as not supported here).
std::map<std::string, std::set<std::string>> plugin_commands() {
  std::map<std::string, std::set<std::string>> groups;
  for (const auto& plugin : plugins(fw::LogSettings{})) {
    auto& group = groups[std::string(plugin->name())];
    for (const auto& row : plugin->commands().rows()) {
      EXPECT_TRUE(group.insert(row.name).second)
          << plugin->name() << " declares " << row.name << " twice";
    }
  }
  return groups;
}

std::set<std::string> minus(const std::set<std::string>& a, const std::set<std::string>& b) {
  std::set<std::string> rest;
  std::ranges::set_difference(a, b, std::inserter(rest, rest.end()));
  return rest;
}

std::string listed(const std::set<std::string>& names) {
  std::string text;
  for (const auto& name : names) text += " " + name;
  return text;
}

TEST(CommandLists, EveryPluginDeclaresExactlyTheCommandsOfItsPermissionFile) {
  const auto granted = permission_commands();
  const auto declared = plugin_commands();
  ASSERT_GE(granted.size(), 20u);
  for (const auto& [group, commands] : granted) {
    const auto plugin = declared.find(group);
    if (plugin == declared.end()) {
      ADD_FAILURE() << "no plugin answers the permission group " << group;
      continue;
    }
    EXPECT_EQ(listed(minus(commands, plugin->second)), "")
        << "commands of permissions/" << group << " that the plugin does not declare";
    EXPECT_EQ(listed(minus(plugin->second, commands)), "")
        << "commands of the " << group << " plugin that no permission names";
  }
  for (const auto& [group, commands] : declared) {
    EXPECT_TRUE(granted.contains(group)) << "the " << group << " plugin has no permission file";
  }
}

// The command keys the page wrappers of src/framework name: whole keys in quotes, bare program
// command names given to invoke, and for a module whose helper builds "plugin:<group>|${name}"
// the command names passed to its helpers.
struct PageCommands {
  std::set<std::string> plugin_keys;
  std::set<std::string> program_names;
};

PageCommands page_commands() {
  PageCommands found;
  const std::regex key(R"(['"`](plugin:[a-z-]+\|[a-z_]+)['"`])");
  const std::regex program(R"(\binvoke\s*(?:<[^>()]*>)?\(\s*['"]([a-z_]+)['"])");
  const std::regex group_helper(R"(`plugin:([a-z-]+)\|\$\{)");
  const std::regex helper_call(R"(\b[A-Za-z_]\w*(?:<[^>()]*>)?\(\s*'([a-z]+(?:_[a-z]+)*)')");
  for (const auto& entry : fs::directory_iterator(kSource / "src/framework")) {
    const auto name = entry.path().filename().string();
    if (!name.ends_with(".ts") || name.ends_with(".test.ts")) continue;
    const auto text = read_file(entry.path());
    for (std::sregex_iterator it(text.begin(), text.end(), key), end; it != end; ++it) {
      found.plugin_keys.insert((*it)[1]);
    }
    for (std::sregex_iterator it(text.begin(), text.end(), program), end; it != end; ++it) {
      found.program_names.insert((*it)[1]);
    }
    std::smatch group;
    if (std::regex_search(text, group, group_helper)) {
      for (std::sregex_iterator it(text.begin(), text.end(), helper_call), end; it != end; ++it) {
        found.plugin_keys.insert("plugin:" + group[1].str() + "|" + (*it)[1].str());
      }
    }
  }
  return found;
}

TEST(CommandLists, EveryCommandThePageWrappersCallExistsNatively) {
  const auto pages = page_commands();
  // A scan that finds next to nothing has stopped reading the wrappers.
  ASSERT_GE(pages.plugin_keys.size(), 100u);
  ASSERT_GE(pages.program_names.size(), 4u);
  const auto declared = plugin_commands();
  for (const auto& key : pages.plugin_keys) {
    const auto bar = key.find('|');
    const auto group = declared.find(key.substr(7, bar - 7));
    EXPECT_TRUE(group != declared.end() && group->second.contains(key.substr(bar + 1)))
        << key << " is called by a page wrapper but declared by no plugin";
  }
  for (const auto& name : pages.program_names) {
    EXPECT_NE(program_commands().find(name), nullptr)
        << name << " is called by a page wrapper but is no command of the program";
  }
}

TEST(CommandLists, TheProgramHasItsOwnCommands) {
  // The rows register themselves from their files: one missing from the link would go unseen.
  for (const char* name :
       {"run_bin", "decompress", "get_locale", "get_video_info", "register_hotkey",
        "get_constant_value", "get_mac_device_model", "fetch_image_as_base64",
        "get_system_architecture", "highlight_files_in_finder", "make_movable_by_background",
        "read_hand_over_list", "read_picture_info", "cancel_run"}) {
    EXPECT_NE(program_commands().find(name), nullptr) << name;
  }
  EXPECT_EQ(program_commands().rows().size(), 14u);
}

}  // namespace
}  // namespace vantorel
