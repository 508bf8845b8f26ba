// VantorelSync: the program's file-manager extension host.
//   VantorelSync                       runs without windows until it is ended (SIGTERM, SIGINT
//                                      or SIGHUP end it cleanly)
//   VantorelSync --action ID FILE...   what the installed menu entries run: hands the chosen
//                                      files to the program (../Vantorel beside our folder)
#include <glib-unix.h>
#include <glib.h>
#include <signal.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/actions.h"
#include "common/self_path.h"
#include "fw/gobject.h"
#include "host/hand_over.h"

namespace {

// In seconds: 24 * 60 * 60 = 86400, one day. A list written a moment ago is far younger, so a
// second request does not prune it before the program has read it.
constexpr long kListFileLifetime = 24 * 60 * 60;

// Runs from the main loop and not inside the signal handler itself, so calling into GLib is
// allowed here. The source is dropped after its first signal.
gboolean quit(gpointer loop) {
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  return G_SOURCE_REMOVE;
}

int run_host() {
  const fw::GMainLoopPtr loop(g_main_loop_new(nullptr, FALSE));
  // The callbacks get the bare pointer and hold no reference. That works because they are
  // dispatched only inside g_main_loop_run below, while `loop` still owns the main loop.
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) g_unix_signal_add(signal, quit, loop.get());
  g_main_loop_run(loop.get());
  return 0;
}

int failure(const std::string& message) {
  std::fprintf(stderr, "VantorelSync: %s\n", message.c_str());
  return 1;
}

// The action, the paths and both folders are checked before the list is written, so those failures
// leave no list file behind. Returning 0 means the program was started, not that it has dealt with
// the files.
int hand_over(const std::string& action, const std::vector<std::string>& files) {
  if (!standin::is_routed_action(action)) return failure("unknown action: " + action);
  fw::GCharPtr cwd(g_get_current_dir());
  const auto paths = standin::request_paths(files, cwd.get(), [](const std::string& path) {
    // Escaped so that the message stays on one line: a line feed inside a name is shown as \n.
    fw::GCharPtr shown(g_strescape(path.c_str(), nullptr));
    std::fprintf(stderr, "VantorelSync: left out a path the list cannot carry: %s\n", shown.get());
  });
  // Also reached when files were given but each of them was left out above.
  if (paths.empty()) return failure("no files to hand over");

  auto folder = standin::own_folder();
  if (!folder) return failure(folder.error());
  const auto program = folder->parent_path() / "Vantorel";

  auto hand_over_folder = standin::hand_over_folder(g_get_user_cache_dir());
  if (!hand_over_folder) return failure(hand_over_folder.error());
  standin::prune_list_files(*hand_over_folder, kListFileLifetime);
  auto list = standin::write_list_file(*hand_over_folder, paths);
  if (!list) return failure(list.error());
  if (auto started = standin::start_program(program, standin::menu_link(action, list->string()));
      !started) {
    // No program will read this list now, so it goes at once instead of waiting a day to be
    // pruned.
    std::remove(list->c_str());
    return failure(started.error());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  g_set_prgname("VantorelSync");
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.empty()) return run_host();
  // "--action ID" without files passes this test and fails in hand_over with status 1. A lone
  // "--action" falls through to the usage text and status 2.
  if (arguments.size() >= 2 && arguments[0] == "--action") {
    return hand_over(arguments[1],
                     std::vector<std::string>(arguments.begin() + 2, arguments.end()));
  }
  std::fputs("usage: VantorelSync [--action ID FILE...]\n", stderr);
  return 2;
}
