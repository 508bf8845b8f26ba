// The open stand-in: starts programs of its own resource folder detached, and refuses what it
// cannot open like the tool it stands in for.
#include <glib.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "file_probes.h"
#include "fw/testing/scratch_folder.h"
#include "stand_in_runner.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using testing::Outcome;
using testing::read_file;

// The session id of a process, from field 6 of /proc/PID/stat.
std::string session_of(const std::string& pid) {
  const std::string stat = read_file("/proc/" + pid + "/stat");
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string state, parent, group, session;
  fields >> state >> parent >> group >> session;
  return session;
}

// A resource folder of the test's own with a copy of the stand-in in its bin/.
struct Resources {
  fw::testing::ScratchFolder scratch;
  fs::path open = scratch / "bin" / "open";
  Resources() {
    fs::create_directories(open.parent_path());
    fs::copy_file(testing::stand_in("open"), open);
  }
};

TEST(OpenStandIn, StartsTheProgramInASessionOfItsOwnWithoutWaitingAndKeepingNothingOfOurs) {
  Resources resources;
  const auto& scratch = resources.scratch;
  const fs::path program = scratch / "long runner";
  const fs::path started = scratch / "started";
  const fs::path release = scratch / "release";
  // The program stays until the test releases it (or half a minute has passed), so open can
  // only have ended without waiting for it.
  std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n%s\\n' $$ \"$*\" > '" << started.string()
                         << ".part'\nmv '" << started.string() << ".part' '" << started.string()
                         << "'\nfor i in $(seq 600); do [ -e '" << release.string()
                         << "' ] && exit 0; sleep 0.05; done\n";
  fs::permissions(program, fs::perms::owner_all);

  // Captured: the run returns only once nothing holds open's outputs any more, so a started
  // program that kept them would hold it here for its half minute.
  const Outcome outcome = testing::run_program(resources.open, {"-a", program.string(), "one arg"});
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.err, "");
  for (int i = 0; i < 500 && !fs::exists(started); ++i) g_usleep(10'000);
  std::istringstream lines(read_file(started));
  std::string pid, args;
  std::getline(lines, pid);
  std::getline(lines, args);
  EXPECT_EQ(args, "one arg");
  ASSERT_FALSE(pid.empty());
  EXPECT_TRUE(fs::exists("/proc/" + pid)) << "the program ended before open returned";
  EXPECT_EQ(session_of(pid), pid);
  for (const char* stream : {"0", "1", "2"}) {
    EXPECT_EQ(fs::read_symlink("/proc/" + pid + "/fd/" + stream), "/dev/null") << stream;
  }
  std::ofstream(release) << "";
  // It must see the release before the scratch folder goes, or it holds the test's output open
  // for its whole half minute.
  for (int i = 0; i < 500 && fs::exists("/proc/" + pid); ++i) g_usleep(10'000);
}

TEST(OpenStandIn, RefusesWhatItCannotOpen) {
  fw::testing::ScratchFolder scratch;
  const fs::path text = scratch / "notes.txt";
  std::ofstream(text) << "";
  const std::string missing = (scratch / "missing").string();
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"-a", missing}, "Unable to find application named '" + missing + "'\n"},
      {{"-a", scratch.path().string()},
       "Unable to find application named '" + scratch.path().string() + "'\n"},
      {{"-a", text.string()}, "Unable to find application named '" + text.string() + "'\n"},
      {{missing}, "The file " + missing + " does not exist.\n"},
      {{}, "usage: open -a PROGRAM [ARGUMENT...]\n       open PATH|URL...\n"},
      {{"-a"}, "usage: open -a PROGRAM [ARGUMENT...]\n       open PATH|URL...\n"},
      {{"-x", text.string()}, "usage: open -a PROGRAM [ARGUMENT...]\n       open PATH|URL...\n"},
      // Only programs of its own resource folder start: never a shell of the system.
      {{"-a", "/bin/sh", "-c", "touch " + (scratch / "ran").string()},
       "Refused to start '/bin/sh': only programs inside " +
           testing::stand_in("open").parent_path().parent_path().string() + " are started\n"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = testing::run_program(testing::stand_in("open"), c.args);
    EXPECT_EQ(outcome.exit_code, 1) << ::testing::PrintToString(c.args);
    EXPECT_EQ(outcome.err, c.err);
  }
  EXPECT_FALSE(fs::exists(scratch / "ran"));
}

}  // namespace
}  // namespace vantorel
