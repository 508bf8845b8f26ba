#pragma once
// Runs the stand-in programs of the resource folder's bin/ the way the program and the file
// managers do: by absolute path, with arguments as given and an environment of the test's own.
#include <glib.h>
#include <sys/wait.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fw/gobject.h"

namespace vantorel::testing {

struct Outcome {
  int exit_code = -1;  // -1: did not start or ended by a signal
  std::string out;
  std::string err;
};

inline std::filesystem::path stand_in(const std::string& name) {
  return std::filesystem::path(VANTOREL_STAND_IN_DIR) / name;
}

// `env` entries replace or add variables; an empty value removes one. Without `capture` the
// program writes to the test's own output, and no pipe waits for programs it leaves running.
inline Outcome run_program(const std::filesystem::path& program,
                           const std::vector<std::string>& args,
                           const std::map<std::string, std::string>& env = {},
                           const std::filesystem::path& cwd = {}, bool capture = true) {
  std::vector<std::string> argv_text = {program.string()};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& arg : argv_text) argv.push_back(arg.data());
  argv.push_back(nullptr);
  fw::GStrvPtr envp(g_get_environ());
  for (const auto& [name, value] : env) {
    // Both hand back the array they were given, or a new one in its place.
    envp.reset(value.empty() ? g_environ_unsetenv(envp.release(), name.c_str())
                             : g_environ_setenv(envp.release(), name.c_str(), value.c_str(), TRUE));
  }
  char* out = nullptr;
  char* err = nullptr;
  int status = 0;
  Outcome outcome;
  const bool ran = g_spawn_sync(cwd.empty() ? nullptr : cwd.c_str(), argv.data(), envp.get(),
                                G_SPAWN_DEFAULT, nullptr, nullptr, capture ? &out : nullptr,
                                capture ? &err : nullptr, &status, nullptr);
  const fw::GCharPtr out_text(out);
  const fw::GCharPtr err_text(err);
  if (ran) {
    if (WIFEXITED(status)) outcome.exit_code = WEXITSTATUS(status);
    outcome.out = out ? out : "";
    outcome.err = err ? err : "";
  }
  return outcome;
}

}  // namespace vantorel::testing
