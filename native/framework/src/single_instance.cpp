/*
 * Lets a second launch pass its files to the instance already running, through GApplication. The
 * process's own command line is read back from /proc, stripped of options and turned into files,
 * which are opened in the other instance; without files that instance is just activated. A true
 * result means the launch has been handed over, a false one that this process carries on itself.
 */
#include "fw/single_instance.h"

#include <fstream>
#include <iterator>

#include "fw/gobject.h"

namespace fw {

// Arguments end in NUL: "a\0\0b\0" gives "a", "" and "b", and the last NUL adds no empty argument.
std::vector<std::string> split_command_line(std::string_view record) {
  std::vector<std::string> arguments;
  while (!record.empty()) {
    const auto end = record.find('\0');
    arguments.emplace_back(record.substr(0, end));
    if (end == std::string_view::npos) break;
    record.remove_prefix(end + 1);
  }
  return arguments;
}

std::vector<std::string> own_command_line() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  const std::string record((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
  auto arguments = split_command_line(record);
  // An unreadable file leaves the record empty; callers still find a program name at index 0.
  if (arguments.empty()) arguments.emplace_back("program");
  return arguments;
}

// {"app", "--x", "a", "--", "-b"} becomes {"app", "--", "a", "-b"} with one dropped option. A lone
// "-" counts as an option too.
LaunchArguments launch_arguments(std::vector<std::string> command_line) {
  LaunchArguments launch;
  if (command_line.empty()) command_line.emplace_back("program");
  launch.argv.push_back(std::move(command_line.front()));
  bool options_end = false;
  for (std::size_t i = 1; i < command_line.size(); ++i) {
    auto& argument = command_line[i];
    if (!options_end && argument == "--") {
      options_end = true;
    } else if (!options_end && argument.starts_with('-')) {
      ++launch.dropped_options;
    } else {
      launch.argv.push_back(std::move(argument));
    }
  }
  // The loop parses options itself; after "--" nothing it is given can be taken for one.
  if (launch.argv.size() > 1) launch.argv.insert(launch.argv.begin() + 1, "--");
  return launch;
}

GApplicationFlags application_flags(bool shared) {
  auto flags = G_APPLICATION_HANDLES_OPEN;
  if (shared) flags = static_cast<GApplicationFlags>(flags | G_APPLICATION_NON_UNIQUE);
  return flags;
}

bool instances_shared() {
#ifdef FW_AUTOMATION
  // WebKitWebDriver starts the program with this variable set.
  return g_getenv("WEBKIT_INSPECTOR_SERVER") != nullptr &&
         g_strcmp0(g_getenv("FW_SINGLE_INSTANCE"), "1") != 0;
#else
  return false;
#endif
}

bool hand_over_to_running_instance(const std::string& identifier) {
  if (instances_shared()) return false;
  auto application = adopt(g_application_new(identifier.c_str(), application_flags(false)));
  GErrorPtr error;
  GError* raw = nullptr;
  // Registering settles which process owns the identifier; only a remote application has another
  // instance behind it.
  const bool registered = g_application_register(application.get(), nullptr, &raw);
  error.reset(raw);
  if (!registered || !g_application_get_is_remote(application.get())) return false;

  const auto launch = launch_arguments(own_command_line());
  std::vector<GObjectPtr<GFile>> files;
  for (std::size_t i = 1; i < launch.argv.size(); ++i) {
    // Only the "--" that launch_arguments put in front is skipped; a later one is a file name.
    if (i == 1 && launch.argv[i] == "--") continue;
    files.push_back(adopt(g_file_new_for_commandline_arg(launch.argv[i].c_str())));
  }
  if (files.empty()) {
    g_application_activate(application.get());
  } else {
    std::vector<GFile*> list;
    // Borrowed pointers: `files` keeps the references until the open call is done.
    for (auto& file : files) list.push_back(file.get());
    g_application_open(application.get(), list.data(), static_cast<gint>(list.size()), "");
  }
  // The request must leave before the process does.
  if (auto* bus = g_application_get_dbus_connection(application.get())) {
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
  }
  return true;
}

std::vector<std::string> uris_of(GFile** files, int count) {
  std::vector<std::string> uris;
  for (int i = 0; i < count; ++i) {
    GCharPtr uri(g_file_get_uri(files[i]));
    if (uri) uris.emplace_back(uri.get());
  }
  return uris;
}

}  // namespace fw
