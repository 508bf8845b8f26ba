#pragma once
// One running instance per user session. The first launch owns the application's name on the
// session bus; a later launch hands the addresses it was started with (or a plain reopen) to
// that instance and ends. The program's entry takes no arguments, so the framework reads the
// process's own command line.
#include <gio/gio.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

// The NUL-separated argument record of a process ("/proc/<pid>/cmdline"), argv[0] first.
std::vector<std::string> split_command_line(std::string_view record);
// This process's own arguments; just a program name when the record cannot be read.
std::vector<std::string> own_command_line();

struct LaunchArguments {
  // argv[0], then the addresses to open; what the application loop parses.
  std::vector<std::string> argv;
  // Options ("-x", "--y") are no addresses and the program defines none: they are left out.
  std::size_t dropped_options = 0;
};
LaunchArguments launch_arguments(std::vector<std::string> command_line);

// Handles addresses; unique over the session bus unless `shared` (several automated instances
// side by side on one bus).
GApplicationFlags application_flags(bool shared);

// Whether instances share the bus instead of handing over: only automated instances of test
// builds, unless the test asks for the single instance (FW_SINGLE_INSTANCE=1).
bool instances_shared();

// For a program that wants a later launch to end before it builds anything: when an instance
// runs already, hands it this launch's addresses (or a reopen) and answers true. False when
// this launch is the first one, instances are shared, or there is no session bus; then
// nothing was done and the application's own run makes the same decision again.
bool hand_over_to_running_instance(const std::string& identifier);

// The addresses of the files the application was asked to open, as given on the command line:
// a URI of a scheme GIO does not know comes back unchanged.
std::vector<std::string> uris_of(GFile** files, int count);

}  // namespace fw
