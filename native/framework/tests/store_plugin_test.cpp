/*
 * Drives the store plugin the way a page does, by window, command name and JSON arguments, and
 * compares the whole answer, error text included. A test loads a path to get a resource id, then
 * passes that id as `rid` with each further command from the same window. Where the answer alone
 * is not enough, the tests look behind it, at the store object the id stands for or at the file on
 * disk.
 */
#include "fw/plugins/store_plugin.h"

#include <gtest/gtest.h>

#include <thread>

#include "fw/store.h"
#include "fw/testing/calls.h"
#include "store_test_support.h"

namespace {

using namespace store_test;
using namespace std::chrono_literals;
using nlohmann::json;

// The outcome of one command in a form that compares as a whole: a success carries a value and an
// empty error, a failure carries a null value and its text. One equality check therefore covers
// the flag, the value and the message.
struct Answer {
  bool ok = false;
  json value;
  std::string error;
  bool operator==(const Answer&) const = default;
};
// Braces passed here become JSON by the library's rules: {"Ann", true} turns into a two-element
// array, while a list made up only of pairs that start with a string turns into an object.
Answer ok(json value) {
  return {true, std::move(value), {}};
}
Answer err(std::string text) {
  return {false, nullptr, std::move(text)};
}

// GoogleTest finds this by argument-dependent lookup and uses it to show both answers when a
// comparison fails.
void PrintTo(const Answer& answer, std::ostream* out) {
  *out << (answer.ok ? "ok " + answer.value.dump() : "err " + answer.error);
}

class StorePluginCommands : public StoreTest {
 protected:
  // Sends one page call from `window` and gives its answer.
  Answer call(const std::string& window, const std::string& command, json args) {
    // The recorder waits for the reply, so a test can issue commands one after another and rely on
    // their order.
    const auto answer = calls.call(plugin, command, std::move(args), {.window = window});
    return answer ? ok(*answer) : err(answer.error());
  }
  // Gives the resource id for later commands. A failed load is recorded as a test failure and
  // gives 0, so the test goes on with an id that did not come from the plugin.
  std::uint64_t load(const std::string& window, const std::string& path = "data.bin",
                     json options = nullptr) {
    auto answer = call(window, "load", {{"path", path}, {"options", std::move(options)}});
    EXPECT_TRUE(answer.ok && answer.value.is_number_unsigned()) << answer.error;
    return answer.ok ? answer.value.get<std::uint64_t>() : 0;
  }

  fw::testing::CallRecorder calls;
  // The base class has already made the folder by the time this member is built, so the plugin's
  // data folder is the test's own.
  fw::StorePlugin plugin{folder};
  // Used to turn a window and an id into the store itself, which the commands do not expose.
  fw::StorePlugin* resources = &plugin;
};

TEST_F(StorePluginCommands, TwoWindowsAndTheNativeSideShareOneStore) {
  auto native = fw::Store::open(file);
  ASSERT_TRUE(native);
  (*native)->set("session_id", "8c1a2f3e-0b5d-4c6e-9f70-1a2b3c4d5e6f");

  // The native side opened the file first and has not saved explicitly, so the page must reach the
  // same store in memory. The answer to "get" is a pair of the value and whether the key exists.
  const auto tray = load("tray");
  EXPECT_EQ(call("tray", "get", {{"rid", tray}, {"key", "session_id"}}),
            ok({"8c1a2f3e-0b5d-4c6e-9f70-1a2b3c4d5e6f", true}));

  EXPECT_EQ(call("tray", "set", {{"rid", tray}, {"key", "name"}, {"value", "Ann"}}), ok(nullptr));
  const auto splash = load("splash");
  EXPECT_EQ(call("splash", "get", {{"rid", splash}, {"key", "name"}}), ok({"Ann", true}));
  EXPECT_EQ((*native)->get("name"), json("Ann"));

  (*native)->set("name", "Bo");
  EXPECT_EQ(call("tray", "get", {{"rid", tray}, {"key", "name"}}), ok({"Bo", true}));
  // Comparing the pointers proves that there is one store object, not two that happen to hold
  // equal content.
  EXPECT_EQ(resources->store_of("tray", tray), *native);
  EXPECT_EQ(resources->store_of("splash", splash), *native);
}

TEST_F(StorePluginCommands, GetTellsAnAbsentKeyFromAStoredNull) {
  const auto rid = load("tray");
  ASSERT_EQ(call("tray", "set", {{"rid", rid}, {"key", "nothing"}, {"value", nullptr}}),
            ok(nullptr));
  // Both answers carry null as the value; only the second element tells a stored null from a
  // missing key.
  EXPECT_EQ(call("tray", "get", {{"rid", rid}, {"key", "nothing"}}), ok({nullptr, true}));
  EXPECT_EQ(call("tray", "get", {{"rid", rid}, {"key", "missing"}}), ok({nullptr, false}));
}

TEST_F(StorePluginCommands, EveryMapCommand) {
  // The default theme counts as content, so with the two keys set below the first step expects a
  // length of 3.
  const auto rid = load("app", "data.bin", {{"defaults", {{"theme", "dark"}}}});
  const json r = {{"rid", rid}};
  // Takes its argument by value, so adding the id leaves the caller's JSON alone.
  auto with = [&](json more) {
    more["rid"] = rid;
    return more;
  };
  call("app", "set", with({{"key", "b"}, {"value", {1, 2}}}));
  call("app", "set", with({{"key", "a"}, {"value", {{"x", true}}}}));

  // The steps run in order on one store and build on each other: the second "delete" gives false
  // because the first removed the key. The entries are spelled with json::array because plain
  // braces around pairs that start with a string would make an object.
  const std::pair<const char*, std::pair<json, Answer>> steps[] = {
      {"length", {r, ok(3)}},
      {"keys", {r, ok({"a", "b", "theme"})}},
      {"values", {r, ok({{{"x", true}}, {1, 2}, "dark"})}},
      {"entries",
       {r, ok(json::array({json::array({"a", {{"x", true}}}), json::array({"b", {1, 2}}),
                           json::array({"theme", "dark"})}))}},
      {"has", {with({{"key", "a"}}), ok(true)}},
      {"delete", {with({{"key", "a"}}), ok(true)}},
      {"delete", {with({{"key", "a"}}), ok(false)}},
      {"has", {with({{"key", "a"}}), ok(false)}},
      {"reset", {r, ok(nullptr)}},
      {"entries", {r, ok(json::array({json::array({"theme", "dark"})}))}},
      {"clear", {r, ok(nullptr)}},
      {"length", {r, ok(0)}},
  };
  for (const auto& [command, step] : steps) {
    SCOPED_TRACE(command);
    EXPECT_EQ(call("app", command, step.first), step.second);
  }
}

TEST_F(StorePluginCommands, SaveAndReloadReachTheFile) {
  // With the automatic save off, the file can only change through the explicit save or the test's
  // own writes.
  const auto rid = load("settings", "data.bin", {{"autoSave", false}});
  call("settings", "set", {{"rid", rid}, {"key", "k"}, {"value", 1}});
  EXPECT_EQ(call("settings", "save", {{"rid", rid}}), ok(nullptr));
  EXPECT_EQ(read_json(file), json({{"k", 1}}));

  // The file is changed behind the store's back; reloading must replace the 1 held in memory with
  // 2.
  write_file(file, R"({"k": 2, "from-file": true})");
  EXPECT_EQ(call("settings", "reload", {{"rid", rid}}), ok(nullptr));
  EXPECT_EQ(call("settings", "get", {{"rid", rid}, {"key", "k"}}), ok({2, true}));

  // With the file gone a reload has to fail and name both the path and the system's reason.
  fs::remove(file);
  EXPECT_EQ(call("settings", "reload", {{"rid", rid}}),
            err("failed to reload store " + file.string() + ": No such file or directory"));
}

TEST_F(StorePluginCommands, LoadOptionsReachTheStore) {
  struct Case {
    json options;
    std::optional<std::chrono::milliseconds> autosave;
  };
  // Leaving the option out, or passing true, gives the default of 100 ms. Zero is a real delay of
  // 0 ms and differs from false, which leaves the delay empty.
  const Case cases[] = {
      {nullptr, 100ms},
      {json::object(), 100ms},
      {{{"autoSave", true}}, 100ms},
      {{{"autoSave", false}}, std::nullopt},
      {{{"autoSave", 0}}, 0ms},
      {{{"autoSave", 2500}}, 2500ms},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options.dump());
    // Each case needs a file of its own, since a store that is already open keeps the options it
    // was first opened with.
    const auto name = "s" + std::to_string(n++) + ".bin";
    const auto rid = load("tray", name, c.options);
    auto store = resources->store_of("tray", rid);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->options().autosave, c.autosave);
  }
}

TEST_F(StorePluginCommands, IdsBelongToTheWindowThatGotThem) {
  // Before anything is loaded, "get_store" answers null and does not open the file.
  EXPECT_EQ(call("tray", "get_store", {{"path", "data.bin"}}), ok(nullptr));
  const auto tray = load("tray");
  EXPECT_EQ(load("tray"), tray);  // a page loading again keeps its id
  EXPECT_EQ(call("tray", "get_store", {{"path", "data.bin"}}), ok(tray));

  // The id is valid for tray only; from another window it is refused like an unknown one.
  EXPECT_EQ(call("splash", "get", {{"rid", tray}, {"key", "k"}}),
            err("resource id " + std::to_string(tray) + " is invalid"));
  // Splash never loaded the file, yet it gets an id of its own for the store tray opened, even
  // with the path spelled differently.
  auto splash = call("splash", "get_store", {{"path", "./data.bin"}});
  ASSERT_TRUE(splash.ok && splash.value.is_number_unsigned());
  EXPECT_EQ(resources->store_of("splash", splash.value.get<std::uint64_t>()),
            resources->store_of("tray", tray));
  EXPECT_EQ(call("tray", "length", {{"rid", 987654}}), err("resource id 987654 is invalid"));
}

TEST_F(StorePluginCommands, PathsStayBelowTheDataFolder) {
  // Besides absolute paths and those that climb out, this refuses names that denote a folder:
  // "sub/.." ends at the data folder itself, and "a/../../data.bin" lands one level above it.
  for (const auto* name :
       {"", "/etc/passwd", "../data.bin", "a/../../data.bin", "sub/", "..", "sub/.."}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(call("tray", "load", {{"path", name}}),
              err(std::string("store path must be a file path below the application data "
                              "folder: ") +
                  name));
  }
  const auto rid = load("tray", "sub/other.bin");
  EXPECT_EQ(resources->store_of("tray", rid)->path(), folder / "sub" / "other.bin");
}

TEST_F(StorePluginCommands, ArgumentErrorsNameTheArgument) {
  // A valid id makes sure that the rows using it fail on the argument under test and not on the
  // id.
  const auto rid = load("tray");
  // Missing arguments and wrongly typed ones have different texts, and both name the argument and
  // the command. Braces such as {1} and {"k"} become JSON arrays, hence "sequence" in the expected
  // errors.
  const struct {
    const char* command;
    json args;
    std::string error;
  } cases[] = {
      {"load", json::object(),
       "invalid args `path` for command `load`: command load missing required key path"},
      {"load",
       {{"path", 5}},
       "invalid args `path` for command `load`: invalid type: integer `5`, expected a string"},
      {"load",
       {{"path", "d.bin"}, {"options", "x"}},
       "invalid args `options` for command `load`: invalid type: string \"x\", expected a map"},
      {"load",
       {{"path", "d.bin"}, {"options", {{"autoSave", "soon"}}}},
       "invalid args `options` for command `load`: invalid type: string \"soon\", expected a "
       "boolean or a delay in milliseconds"},
      {"load",
       {{"path", "d.bin"}, {"options", {{"autoSave", -1}}}},
       "invalid args `options` for command `load`: invalid type: integer `-1`, expected a "
       "boolean or a delay in milliseconds"},
      {"load",
       {{"path", "d.bin"}, {"options", {{"defaults", {1}}}}},
       "invalid args `options` for command `load`: invalid type: sequence, expected a map of "
       "defaults"},
      {"get_store",
       {{"path", nullptr}},
       "invalid args `path` for command `get_store`: invalid type: null, expected a string"},
      {"get",
       {{"key", "k"}},
       "invalid args `rid` for command `get`: command get missing required key rid"},
      {"get",
       {{"rid", "1"}, {"key", "k"}},
       "invalid args `rid` for command `get`: invalid type: string \"1\", expected a resource id"},
      {"get",
       {{"rid", -1}, {"key", "k"}},
       "invalid args `rid` for command `get`: invalid type: integer `-1`, expected a resource id"},
      {"get",
       {{"rid", rid}},
       "invalid args `key` for command `get`: command get missing required key key"},
      {"has",
       {{"rid", rid}, {"key", 1}},
       "invalid args `key` for command `has`: invalid type: integer `1`, expected a string"},
      {"delete",
       {{"rid", rid}, {"key", {"k"}}},
       "invalid args `key` for command `delete`: invalid type: sequence, expected a string"},
      {"set",
       {{"rid", rid}, {"key", "k"}},
       "invalid args `value` for command `set`: command set missing required key value"},
      {"save", json::array(),
       "invalid args `rid` for command `save`: command save missing required key rid"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.args.dump());
    EXPECT_EQ(call("tray", c.command, c.args), err(c.error));
  }
  // The rejected loads that named d.bin must not have left a file behind.
  EXPECT_FALSE(fs::exists(folder / "d.bin"));
}

TEST_F(StorePluginCommands, UnknownCommandsAreNotFound) {
  // This text comes from the recorder's own lookup in the plugin's command table, so no handler
  // runs.
  EXPECT_EQ(call("tray", "close", json::object()), err("Command plugin:store|close not found"));
}

}  // namespace
