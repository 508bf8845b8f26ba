// Applying a staged update at launch, with the real minisign tool for the signatures and the
// real tar for the packages; the start in place and the guard process are stood in for, so the
// swap, the refusals and the guard's finish and undo are seen from outside.
#include "fw/update_launch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "fw/plugins/update_staging.h"
#include "minisign_test_keys.h"

namespace fw {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::make_minisign_keys;
using testing::read_text;
using testing::run_program;
using testing::ScratchFolder;
using testing::to_base64;
using testing::write_text;

// tar stands in for the program's own contained unpacker. The package may be named through a
// descriptor of this process, which tar cannot open, so it gets a copy.
Status tar_unpack(const fs::path& package, const fs::path& root, const fs::path& destination) {
  EXPECT_EQ(destination.parent_path(), root);
  std::error_code ignored;
  fs::remove_all(destination, ignored);
  fs::create_directories(destination);
  const auto copy = root.parent_path() / "unpacked-copy.tar.gz";
  fs::copy_file(package, copy, fs::copy_options::overwrite_existing);
  if (!run_program({"tar", "-xzf", copy.string(), "-C", destination.string()})) {
    return fail("tar failed");
  }
  return {};
}

class UpdateLaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FW_REQUIRE_MINISIGN();
    keys_ = make_minisign_keys(folder_.path(), "release");
    fs::create_directories(program_folder());
    write_program(program_folder(), "old");
  }

  fs::path lib() const { return folder_.path() / "lib"; }
  fs::path program_folder() const { return lib() / "program"; }
  fs::path program() const { return program_folder() / "Program"; }
  fs::path staging() const { return folder_.path() / "updates"; }

  static void write_program(const fs::path& folder, const std::string& marker) {
    write_text(folder / "Program", "#!/bin/sh\n");
    fs::permissions(folder / "Program", fs::perms::owner_all);
    write_text(folder / "marker", marker);
  }

  // A package of a program folder whose marker reads `marker`, staged as the updater does,
  // its signature naming `version`.
  void stage(const std::string& version, const std::string& marker, bool with_program = true) {
    const auto tree = folder_.path() / ("tree-" + marker);
    fs::create_directories(tree);
    if (with_program) {
      write_program(tree, marker);
    } else {
      write_text(tree / "marker", marker);
    }
    const auto package = folder_.path() / "package.tar.gz";
    ASSERT_TRUE(run_program({"tar", "-czf", package.string(), "-C", tree.string(), "."}));
    const auto signature =
        to_base64(keys_.sign(package, false, "timestamp:1 file:package.tar.gz version:" + version));
    ASSERT_TRUE(UpdateStaging(staging()).stage(version, package, "package.tar.gz", signature));
  }

  UpdateLaunch launch() {
    UpdateLaunch launch;
    launch.staging = staging();
    launch.program = program();
    launch.current = parse_release_version("0.0.319").value();
    launch.pubkey = keys_.public_base64();
    launch.unpack = tar_unpack;
    launch.argv = {"Program", "vantorel://menu"};
    launch.start_guard = [this](const fs::path& guard, int read_fd) {
      guard_ = guard;
      guard_fd_ = ::dup(read_fd);
      return Result<int>(0);
    };
    launch.start = [this](const fs::path& started, const std::vector<std::string>& argv, int fd,
                          int) {
      started_ = started;
      started_argv_ = argv;
      confirm_fd_ = fd;
      return start_result_;
    };
    return launch;
  }

  std::vector<std::string> beside_program() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(lib())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  ScratchFolder folder_;
  testing::MinisignKeys keys_;
  Status start_result_;
  fs::path guard_;
  int guard_fd_ = -1;
  fs::path started_;
  std::vector<std::string> started_argv_;
  int confirm_fd_ = -1;
};

TEST_F(UpdateLaunchTest, NothingStagedTouchesNothing) {
  auto outcome = apply_staged_update(launch());
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_EQ(*outcome, UpdateLaunchOutcome::NothingStaged);
  EXPECT_FALSE(fs::exists(staging()));
  EXPECT_EQ(beside_program(), std::vector<std::string>{"program"});
  EXPECT_TRUE(started_.empty());
}

TEST_F(UpdateLaunchTest, AVerifiedUpdateIsSwappedInAndStartedWithAGuard) {
  stage("0.0.320", "new");
  auto outcome = apply_staged_update(launch());
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_EQ(*outcome, UpdateLaunchOutcome::Applied);

  EXPECT_EQ(read_text(program_folder() / "marker"), "new");
  EXPECT_EQ(beside_program(), (std::vector<std::string>{".program-previous", "program"}));
  EXPECT_EQ(read_text(lib() / ".program-previous/marker"), "old");
  EXPECT_EQ(started_, program());
  EXPECT_EQ(started_argv_, (std::vector<std::string>{"Program", "vantorel://menu"}));
  EXPECT_EQ(guard_, lib() / ".program-previous/Program") << "the guard runs the old program";
  EXPECT_FALSE(UpdateStaging(staging()).staged().value()) << "the package is used up";
  const auto applied = UpdateStaging(staging()).applied().value();
  ASSERT_TRUE(applied);
  EXPECT_EQ(applied->version, "0.0.320");
  EXPECT_EQ(applied->from, "0.0.319");

  // The new program says it has started: the guard removes the old folder and the record.
  const char started = 'Y';
  ASSERT_EQ(::write(confirm_fd_, &started, 1), 1);
  ::close(confirm_fd_);
  auto guarded = guard_applied_update(staging(), UniqueFd(guard_fd_));
  ASSERT_TRUE(guarded) << guarded.error();
  EXPECT_FALSE(guarded->undone);
  EXPECT_EQ(beside_program(), std::vector<std::string>{"program"});
  EXPECT_EQ(read_text(program_folder() / "marker"), "new");
  EXPECT_FALSE(UpdateStaging(staging()).applied().value());
}

// A second launch can win the race to be the running instance while the updated program starts;
// the updated program then hands its launch over and ends, and the update must stay.
TEST_F(UpdateLaunchTest, AnUpdatedProgramThatHandsItsLaunchOverKeepsTheUpdate) {
  stage("0.0.320", "new");
  ASSERT_TRUE(apply_staged_update(launch()));
  // The updated program, as it finds its channel at its start.
  ::setenv("FW_UPDATE_CONFIRM", (std::to_string(confirm_fd_) + ",0").c_str(), 1);
  prepare_update_launch();
  confirm_update_handed_over();

  auto guarded = guard_applied_update(staging(), UniqueFd(guard_fd_));
  ASSERT_TRUE(guarded) << guarded.error();
  EXPECT_FALSE(guarded->undone);
  EXPECT_FALSE(guarded->restart);
  EXPECT_EQ(read_text(program_folder() / "marker"), "new");
  EXPECT_EQ(beside_program(), std::vector<std::string>{"program"});
  EXPECT_EQ(UpdateStaging(staging()).failed_version(), std::nullopt);
}

TEST_F(UpdateLaunchTest, AProgramThatEndsBeforeItStartedIsUndoneAndNotTriedAgain) {
  stage("0.0.320", "new");
  ASSERT_TRUE(apply_staged_update(launch()));
  ::close(confirm_fd_);  // the new program ended without a word

  auto guarded = guard_applied_update(staging(), UniqueFd(guard_fd_));
  ASSERT_TRUE(guarded) << guarded.error();
  EXPECT_TRUE(guarded->undone);
  ASSERT_TRUE(guarded->restart);
  EXPECT_EQ(guarded->restart->program, program());
  EXPECT_EQ(guarded->restart->argv, (std::vector<std::string>{"Program", "vantorel://menu"}));
  EXPECT_EQ(read_text(program_folder() / "marker"), "old");
  EXPECT_EQ(beside_program(), std::vector<std::string>{"program"});
  const UpdateStaging records(staging());
  EXPECT_EQ(records.failed_version(), "0.0.320");
  std::string version;
  EXPECT_TRUE(records.take_unnoted_failure(version));
  EXPECT_EQ(version, "0.0.320");
  EXPECT_FALSE(records.take_unnoted_failure(version)) << "logged once";
}

TEST_F(UpdateLaunchTest, AStartThatFailsIsUndoneAtOnce) {
  stage("0.0.320", "new");
  start_result_ = fail("cannot start it");
  auto outcome = apply_staged_update(launch());
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error(), "the update to 0.0.320 cannot be started: cannot start it");
  EXPECT_EQ(read_text(program_folder() / "marker"), "old");
  EXPECT_EQ(beside_program(), std::vector<std::string>{"program"});
  // The guard is told that nothing is left for it to do.
  auto guarded = guard_applied_update(staging(), UniqueFd(guard_fd_));
  ASSERT_TRUE(guarded) << guarded.error();
  EXPECT_FALSE(guarded->restart);
  EXPECT_EQ(read_text(program_folder() / "marker"), "old");
}

// A guard that could not be started, or was ended, leaves a channel nobody reads: telling it
// something is then pointless, never the end of the program. Each case runs in a process of its
// own with the default handling of SIGPIPE, as a program starts.
TEST_F(UpdateLaunchTest, WordsForAGuardThatIsGoneDoNotEndTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  stage("0.0.320", "new");
  // No guard, and the start fails too: the update is undone and the old program goes on.
  EXPECT_EXIT(
      {
        ::signal(SIGPIPE, SIG_DFL);
        auto unguarded = launch();
        unguarded.start_guard = [](const fs::path&, int) -> Result<int> {
          return fail("cannot start the guard");
        };
        start_result_ = fail("cannot start it");
        const bool undone = !apply_staged_update(unguarded) &&
                            read_text(program_folder() / "marker") == "old" &&
                            beside_program() == std::vector<std::string>{"program"};
        std::exit(undone ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
  // The new program has started and its guard is gone.
  EXPECT_EXIT(
      {
        ::signal(SIGPIPE, SIG_DFL);
        int ends[2];
        if (::pipe(ends) != 0) std::exit(3);
        ::close(ends[0]);
        ::setenv("FW_UPDATE_CONFIRM", (std::to_string(ends[1]) + ",0").c_str(), 1);
        prepare_update_launch();
        confirm_update_started(staging());
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(UpdateLaunchTest, RefusedUpdatesLeaveTheProgramAndAreForgotten) {
  const struct {
    std::string_view name;
    std::function<void()> prepare;
    std::string error;
  } cases[] = {
      {"altered after staging",
       [this] {
         stage("0.0.320", "new");
         const auto package = staging() / "0.0.320/package.tar.gz";
         auto bytes = read_text(package);
         bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x01);
         write_text(package, bytes);
       },
       "the staged update was refused: the update package failed verification: the signature "
       "does not match the file"},
      {"an older version", [this] { stage("0.0.318", "older"); },
       "the staged update was refused: the update package is version 0.0.318, which is not "
       "newer than the running version 0.0.319"},
      {"the running version", [this] { stage("0.0.319", "same"); },
       "the staged update was refused: the update package is version 0.0.319, which is not "
       "newer than the running version 0.0.319"},
      {"no program inside", [this] { stage("0.0.320", "bare", false); },
       "the staged update was refused: its package holds no program Program"},
      {"the package replaced by a link",
       [this] {
         stage("0.0.320", "new");
         const auto package = staging() / "0.0.320/package.tar.gz";
         fs::rename(package, folder_.path() / "elsewhere.tar.gz");
         fs::create_symlink(folder_.path() / "elsewhere.tar.gz", package);
       },
       "the staged update was refused: its package " +
           (staging() / "0.0.320/package.tar.gz").string() + " cannot be read"},
      {"a record naming a path",
       [this] {
         fs::create_directories(staging());
         write_text(staging() / "pending.json",
                    json{{"version", "0.0.320"}, {"file", "../../x"}, {"signature", "x"}}.dump());
       },
       "the staged update was refused: " + (staging() / "pending.json").string() +
           " does not name a staged package"},
  };
  for (const auto& c : cases) {
    c.prepare();
    auto outcome = apply_staged_update(launch());
    ASSERT_FALSE(outcome) << c.name;
    EXPECT_EQ(outcome.error(), c.error) << c.name;
    EXPECT_EQ(read_text(program_folder() / "marker"), "old") << c.name;
    EXPECT_EQ(beside_program(), std::vector<std::string>{"program"}) << c.name;
    EXPECT_TRUE(started_.empty()) << c.name;
    EXPECT_FALSE(fs::exists(staging() / "pending.json")) << c.name << ": forgotten";
    EXPECT_FALSE(fs::exists(staging() / "0.0.320")) << c.name;
  }
}

TEST_F(UpdateLaunchTest, ARecordNoGuardFinishesIsClearedOnceStarted) {
  stage("0.0.320", "new");
  ASSERT_TRUE(apply_staged_update(launch()));
  ::close(guard_fd_);  // the guard was ended
  confirm_update_started(staging());
  EXPECT_EQ(beside_program(), std::vector<std::string>{"program"});
  EXPECT_EQ(read_text(program_folder() / "marker"), "new");
  EXPECT_FALSE(UpdateStaging(staging()).applied().value());
}

}  // namespace
}  // namespace fw
