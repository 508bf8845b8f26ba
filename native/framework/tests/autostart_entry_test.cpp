/*
 * Checks that a desktop entry starts a program at login with exactly the path it was given, and
 * that such an entry can be switched on and off in a folder. The first tests work on text alone: a
 * path is escaped into an Exec line, then parsed back with GLib and compared with the original.
 * The folder tests use a scratch directory and look at the files that enabling and disabling leave
 * behind. They also write entries by hand, to pin down which contents count as enabled.
 */
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fw/gobject.h"
#include "fw/plugins/autostart_plugin.h"
#include "fw/testing/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// What a desktop makes of the Exec line: the file's string escapes undone, then the line split
// into arguments (GIO splits with the shell's quoting rules, which the entry format shares), and
// "%%" read as a literal percent sign.
std::vector<std::string> launched_argv(const std::string& entry_text) {
  // Undoes the layers in the reverse order of writing. For /opt/a$b the file holds "/opt/a\\$b" in
  // quotes; the key file turns the double backslash into one, and the shell rules then turn \$
  // into a plain $.
  const fw::GKeyFilePtr file(g_key_file_new());
  // Not a fatal check, because those can only be used in functions returning void.
  EXPECT_TRUE(g_key_file_load_from_data(file.get(), entry_text.c_str(), entry_text.size(),
                                        G_KEY_FILE_NONE, nullptr));
  fw::GCharPtr exec(g_key_file_get_string(file.get(), "Desktop Entry", "Exec", nullptr));
  if (!exec) return {};
  int argc = 0;
  char** raw_argv = nullptr;
  // A missing Exec gives an empty list and broken quoting gives a marker, so neither can pass for
  // a list holding the program's path.
  if (!g_shell_parse_argv(exec.get(), &argc, &raw_argv, nullptr)) return {"<unparsable>"};
  const fw::GStrvPtr argv(raw_argv);
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) {
    std::string argument = argv.get()[i];
    // The search resumes one past the percent sign that was kept, so it is not paired again:
    // "%%%%" becomes "%%%", then "%%", and stops there.
    for (auto at = argument.find("%%"); at != std::string::npos; at = argument.find("%%", at + 1)) {
      argument.erase(at, 1);
    }
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

TEST(AutostartExec, QuotesOnlyWhatNeedsIt) {
  // Two escapings add up. A backslash is doubled for the quoted argument and doubled again for the
  // key file, which makes four; a dollar sign, quote or backtick gets one backslash, stored as
  // two. A percent sign is doubled without needing quotes, and an empty argument must be written
  // as a pair of quotes so that it does not vanish.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/opt/Example/example", "/opt/Example/example"},
      {"/usr/lib/x86_64-linux-gnu/v+1.2_a,b=c", "/usr/lib/x86_64-linux-gnu/v+1.2_a,b=c"},
      {"/home/u/My Apps/Example", "\"/home/u/My Apps/Example\""},
      {"/opt/100%/Example", "/opt/100%%/Example"},
      {"/opt/a$b", "\"/opt/a\\\\$b\""},
      {"/opt/a\\b", "\"/opt/a\\\\\\\\b\""},
      {"/opt/a\"b", "\"/opt/a\\\\\"b\""},
      {"/opt/a`b", "\"/opt/a\\\\`b\""},
      {"/opt/it's", "\"/opt/it's\""},
      {"/opt/a;b", "\"/opt/a;b\""},
      {"/opt/a\nb", "\"/opt/a\\nb\""},
      {"", "\"\""},
  };
  for (const auto& [argument, exec] : cases) {
    EXPECT_EQ(fw::desktop_exec_argument(argument), exec) << argument;
  }
}

// Spaces, quotes and shell characters must arrive as plain text, and "%u" must not be taken for a
// field code. Comparing the whole list also catches a path that was split into several arguments.
TEST(AutostartExec, EveryProgramPathComesBackAsOneUnchangedArgument) {
  const std::vector<std::string> programs = {
      "/opt/Example/example",
      "/home/u/My Apps/Example",
      "/home/u/a$HOME`id`;rm -rf ~/x/Example",
      "/home/u/\"quoted\" and 'single'/V",
      "/home/u/back\\slash\\\\double/V",
      "/home/u/100% sure %u %f/V",
      "/home/u/tab\there/new\nline/V",
      "/home/u/ leading and trailing /V ",
      "/home/u/#hash(paren)<lt>|pipe&amp*star?q~tilde/V",
      "/home/u/ünïcödé/Example",
  };
  for (const auto& program : programs) {
    const auto entry = fw::autostart_entry("Example", program);
    EXPECT_EQ(launched_argv(entry), std::vector<std::string>{program}) << entry;
  }
}

TEST(AutostartExec, EntryStartsTheProgramAtLoginWithoutArguments) {
  const auto entry = fw::autostart_entry("Example", "/opt/Example/example");
  const fw::GKeyFilePtr file(g_key_file_new());
  ASSERT_TRUE(
      g_key_file_load_from_data(file.get(), entry.c_str(), entry.size(), G_KEY_FILE_NONE, nullptr));
  // Maps an absent key to a marker, so a key that is missing can be told from one that is empty.
  const auto text = [&](const char* key) {
    fw::GCharPtr value(g_key_file_get_string(file.get(), "Desktop Entry", key, nullptr));
    return std::string(value ? value.get() : "<missing>");
  };
  EXPECT_EQ(text("Type"), "Application");
  EXPECT_EQ(text("Name"), "Example");
  EXPECT_EQ(text("Exec"), "/opt/Example/example");
  EXPECT_EQ(text("Hidden"), "<missing>");
  EXPECT_EQ(text("X-GNOME-Autostart-enabled"), "true");
}

class AutostartFolder : public ::testing::Test {
 protected:
  fw::AutostartEntry entry(std::string program = "/opt/Example/example") const {
    return fw::AutostartEntry(folder_, "com.example.app", "Example", std::move(program));
  }
  // Replaces whatever entry is there. The stream is a temporary, so the text is flushed and the
  // file closed before the caller goes on to read it.
  void write_entry(const std::string& text) const {
    fs::create_directories(folder_);
    std::ofstream(folder_ / "com.example.app.desktop") << text;
  }

  // Must stay declared above folder_, whose initializer reads it.
  fw::testing::ScratchFolder root_{"fw-autostart"};
  // As on a fresh account: the configuration folder exists, its autostart folder does not.
  fs::path folder_ = root_ / "config" / "autostart";
};

TEST_F(AutostartFolder, EnableWritesTheEntryAndDisableRemovesIt) {
  const auto login = entry();
  EXPECT_EQ(login.path(), folder_ / "com.example.app.desktop");
  EXPECT_FALSE(login.enabled());

  ASSERT_TRUE(login.enable());
  EXPECT_TRUE(login.enabled());
  std::ifstream written(login.path());
  const std::string text{std::istreambuf_iterator<char>(written), {}};
  EXPECT_EQ(text, fw::autostart_entry("Example", "/opt/Example/example"));
  // Nothing beside the entry: the temporary file of the atomic write is gone.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
  struct stat info {};
  ASSERT_EQ(::stat(folder_.c_str(), &info), 0);
  // The mask removes the file type bits. Enabling had to create the folder, and it must be open to
  // its owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // Enabling twice keeps one entry; disabling twice is no failure.
  ASSERT_TRUE(login.enable());
  EXPECT_TRUE(login.enabled());
  ASSERT_TRUE(login.disable());
  EXPECT_FALSE(fs::exists(login.path()));
  EXPECT_FALSE(login.enabled());
  EXPECT_TRUE(login.disable());
}

// Enabling must write a fresh entry, not merge into the old one: a kept Hidden=true would leave it
// switched off, and a kept Exec would start the wrong program.
TEST_F(AutostartFolder, EnableReplacesAnEntryTheDesktopSwitchedOff) {
  write_entry("[Desktop Entry]\nType=Application\nExec=/old/path\nHidden=true\n");
  const auto login = entry();
  EXPECT_FALSE(login.enabled());
  ASSERT_TRUE(login.enable());
  EXPECT_TRUE(login.enabled());
  std::ifstream written(login.path());
  const std::string text{std::istreambuf_iterator<char>(written), {}};
  EXPECT_EQ(text.find("/old/path"), std::string::npos);
}

// With neither key present an entry counts as enabled; Hidden=true or
// X-GNOME-Autostart-enabled=false is each enough to switch it off. Exec=/p is not the fixture's
// program, so the state does not depend on which program the entry names.
TEST_F(AutostartFolder, AnEntryCountsOnlyWhenTheDesktopWouldStartIt) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"[Desktop Entry]\nType=Application\nExec=/p\n", true},
      {"[Desktop Entry]\nType=Application\nExec=/p\nX-GNOME-Autostart-enabled=true\n", true},
      {"[Desktop Entry]\nType=Application\nExec=/p\nHidden=false\n", true},
      {"[Desktop Entry]\nType=Application\nExec=/p\nHidden=true\n", false},
      {"[Desktop Entry]\nType=Application\nExec=/p\nX-GNOME-Autostart-enabled=false\n", false},
      {"this is no desktop entry\n", false},
  };
  for (const auto& [text, enabled] : cases) {
    write_entry(text);
    EXPECT_EQ(entry().enabled(), enabled) << text;
  }
}

// An empty path, a bare name and a relative path are refused, and no entry may be left on disk
// afterwards.
TEST_F(AutostartFolder, EnableRefusesAProgramWithoutAnAbsolutePath) {
  for (const std::string program : {"", "Example", "bin/Example"}) {
    const auto login = entry(program);
    const auto enabled = login.enable();
    // Fatal, because the error can be read only when enabling has failed.
    ASSERT_FALSE(enabled) << program;
    EXPECT_EQ(enabled.error(), "the program's own path is unknown, so it cannot start at login");
    EXPECT_FALSE(fs::exists(login.path()));
  }
}

}  // namespace
