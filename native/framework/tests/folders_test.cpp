/*
 * Checks where a program's folders are resolved and how its private temporary folders are created,
 * refused and cleaned up. The tests work on real folders: most of the tree lies in a scratch
 * folder, and environment variables are swapped for the length of a scope. resolve_folders also
 * creates a folder below the system's temporary folder, so tests that call it successfully remove
 * that one themselves. One test forks a second process, because whether a launch still runs
 * decides if its folder may go.
 */
#include "fw/folders.h"

#include <errno.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fw/testing/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// Uses lstat, so a symbolic link reports its own mode and not its target's. The mask keeps the
// setuid, setgid and sticky bits too, so a stray one breaks a comparison with 0700. A path that
// cannot be examined gives 0.
mode_t mode_of(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

// Sets or unsets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    // The old value is copied before the variable changes, because the pointer from getenv may no
    // longer be valid after setenv or unsetenv.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  // A copy would restore the variable a second time, possibly while the original is still meant to
  // be in force.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive this object; the tests pass string
  // literals.
  const char* name_;
  // Empty means the variable was not set, which differs from set to an empty string; the
  // destructor then unsets it.
  std::optional<std::string> old_;
};

// The members depend on their order: root is initialised from scratch, so scratch must be declared
// first. The process id in the identifier keeps test programs running side by side from sharing a
// folder in the system's temporary folder.
class Folders : public ::testing::Test {
 protected:
  fw::testing::ScratchFolder scratch{"folders"};
  fs::path root = scratch.path();
  const std::string id = "org.example.folders-test-" + std::to_string(::getpid());
};

TEST_F(Folders, XdgVariablesAreHonoured) {
  ScopedEnv data("XDG_DATA_HOME", (root / "data").string());
  ScopedEnv config("XDG_CONFIG_HOME", (root / "config").string());
  ScopedEnv cache("XDG_CACHE_HOME", (root / "cache").string());
  const auto folders = fw::resolve_folders(id);
  ASSERT_TRUE(folders) << folders.error();
  // The parent of temp is the folder for this identifier and user, outside the scratch tree.
  // Removing it here, before the expectations, cleans up even when one of them fails.
  fs::remove_all(folders->temp.parent_path());

  EXPECT_EQ(folders->data, root / "data");
  EXPECT_EQ(folders->app_data, root / "data" / id);
  EXPECT_EQ(folders->app_config, root / "config" / id);
  EXPECT_EQ(folders->app_cache, root / "cache" / id);
  EXPECT_EQ(folders->app_log, root / "data" / id / "logs");
}

TEST_F(Folders, UnsetEmptyOrRelativeXdgValuesFallBackToTheHomeFolder) {
  // The first value has no content and unsets the variables; the other two set them to an empty
  // string and to a relative path.
  for (const std::optional<std::string>& value :
       {std::optional<std::string>{}, std::optional<std::string>{""},
        std::optional<std::string>{"relative/share"}}) {
    SCOPED_TRACE(value.value_or("<unset>"));
    ScopedEnv data("XDG_DATA_HOME", value);
    ScopedEnv config("XDG_CONFIG_HOME", value);
    ScopedEnv cache("XDG_CACHE_HOME", value);
    const auto folders = fw::resolve_folders(id);
    ASSERT_TRUE(folders) << folders.error();
    fs::remove_all(folders->temp.parent_path());

    // The expected paths are resolved through links as well, since the home folder may be reached
    // by one. The weak form is needed because folders such as .cache may not exist yet.
    const fs::path home = fs::weakly_canonical(g_get_home_dir());
    EXPECT_EQ(folders->home, home);
    EXPECT_EQ(folders->data, fs::weakly_canonical(home / ".local/share"));
    EXPECT_EQ(folders->app_config, fs::weakly_canonical(home / ".config") / id);
    EXPECT_EQ(folders->app_cache, fs::weakly_canonical(home / ".cache") / id);
  }
}

TEST_F(Folders, SymlinkedDataFolderResolvesToItsTarget) {
  fs::create_directory(root / "real");
  fs::create_directory_symlink(root / "real", root / "link");
  ScopedEnv data("XDG_DATA_HOME", (root / "link").string());
  const auto folders = fw::resolve_folders(id);
  ASSERT_TRUE(folders) << folders.error();
  fs::remove_all(folders->temp.parent_path());
  EXPECT_EQ(folders->app_data, root / "real" / id);
}

TEST_F(Folders, ResourceIsTheFolderOfTheRunningProgram) {
  const auto folders = fw::resolve_folders(id);
  ASSERT_TRUE(folders) << folders.error();
  fs::remove_all(folders->temp.parent_path());
  // program_invocation_short_name is the C library's name for the running program, so the file
  // looked for is this test's own executable.
  EXPECT_TRUE(fs::is_regular_file(folders->resource / program_invocation_short_name))
      << folders->resource;
}

TEST_F(Folders, TempIsTheLaunchsOwnBelowAPrivateFolderPerUser) {
  const auto folders = fw::resolve_folders(id);
  ASSERT_TRUE(folders) << folders.error();
  const auto private_root = folders->temp.parent_path();
  // The name is the identifier and the effective user id: for user 1000 it ends in "-1000", which
  // keeps users of one temporary folder apart.
  EXPECT_EQ(private_root,
            fs::weakly_canonical(g_get_tmp_dir()) / (id + "-" + std::to_string(::geteuid())));
  EXPECT_TRUE(folders->temp.filename().string().starts_with("run-")) << folders->temp;
  EXPECT_TRUE(fs::is_directory(folders->temp));
  EXPECT_EQ(mode_of(private_root), 0700u);
  EXPECT_EQ(mode_of(folders->temp), 0700u);
  // Every later call of this launch answers the same folder.
  const auto again = fw::resolve_folders(id);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->temp, folders->temp);
  fs::remove_all(private_root);
}

// What a killed launch left goes at a later start; the folders of launches that still run,
// this one's and another process's, stay whole, and so does everything that is not a launch's.
TEST_F(Folders, EndedLaunchesTemporaryFoldersAreRemovedLiveOnesStay) {
  const auto temp = root / "private";
  fs::create_directory(temp);
  // Another launch that runs: a process of its own holding its folder, as the program does.
  const auto live_launch = [&]() -> std::pair<pid_t, fs::path> {
    // The pipe carries the child's folder name back. The parent's read waits for it, so the folder
    // exists before the test goes on.
    int ready[2];
    if (::pipe(ready) != 0) return {-1, {}};
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(ready[0]);
      // The child must make the folder itself, so that the process holding it is the child. It
      // then pauses until it is killed, with the result still in scope.
      auto made = fw::launch_temp_dir(temp);
      const std::string name = made ? made->native() : "";
      (void)::write(ready[1], name.c_str(), name.size());
      ::close(ready[1]);
      ::pause();
      ::_exit(0);
    }
    ::close(ready[1]);
    // The buffer is zeroed and the read leaves its last byte alone, so the name is terminated. If
    // the child failed, the name is empty and the caller's is_directory assertion stops the test.
    char name[4096] = {};
    (void)::read(ready[0], name, sizeof name - 1);
    ::close(ready[0]);
    return {pid, fs::path(name)};
  };
  const auto [other_pid, other] = live_launch();
  ASSERT_GT(other_pid, 0);
  ASSERT_TRUE(fs::is_directory(other)) << other;
  std::ofstream(other / "job-working.webp") << "live";

  const auto own = fw::launch_temp_dir(temp);
  ASSERT_TRUE(own) << own.error();
  std::ofstream(*own / "job.png") << "live";

  // Launches that were killed: their folders hold nothing of anyone's any more.
  fs::create_directories(temp / "run-killed1/deep/er");
  std::ofstream(temp / "run-killed1/deep/er/result.webp") << "leftover";
  fs::create_directory(temp / "run-killed2");
  // The link points out of the folder to a file written just below; a removal that followed it
  // would take that file away.
  fs::create_symlink(root / "kept", temp / "run-killed2/link");
  std::ofstream(root / "kept") << "not a launch's";
  // Not launches' folders at all.
  std::ofstream(temp / "notes.txt") << "stays";
  fs::create_directory(temp / "other-folder");

  // Two is run-killed1 and run-killed2. The two live folders, the loose file and other-folder must
  // not be counted.
  EXPECT_EQ(fw::remove_ended_launch_dirs(temp), 2u);
  EXPECT_FALSE(fs::exists(temp / "run-killed1"));
  EXPECT_FALSE(fs::exists(temp / "run-killed2"));
  EXPECT_TRUE(fs::exists(root / "kept")) << "a link is removed, never followed";
  EXPECT_TRUE(fs::exists(other / "job-working.webp"));
  EXPECT_TRUE(fs::exists(*own / "job.png"));
  EXPECT_TRUE(fs::exists(temp / "notes.txt"));
  EXPECT_TRUE(fs::exists(temp / "other-folder"));

  // Once the other launch has ended, its folder goes at the next start.
  ::kill(other_pid, SIGKILL);
  ::waitpid(other_pid, nullptr, 0);
  // The child has been waited for, so it is really gone and no longer holds its folder. The count
  // is 1 because the first two folders went in the earlier call.
  EXPECT_EQ(fw::remove_ended_launch_dirs(temp), 1u);
  EXPECT_FALSE(fs::exists(other));
  EXPECT_TRUE(fs::exists(*own / "job.png"));
}

// Whatever another user leaves under the usual name in the shared temporary folder, the start
// goes on with a private folder of a name nobody could have guessed.
TEST_F(Folders, ATakenTempNameNeverBlocksTheStart) {
  // This is the name private_temp_dir tries first; root plays the part of the shared temporary
  // folder.
  const auto usual = root / (id + "-" + std::to_string(::geteuid()));
  // Three ways the name can be taken: a folder open to everybody, a link to an existing folder and
  // a plain file.
  const std::function<void()> plants[] = {
      [&] {
        fs::create_directory(usual);
        fs::permissions(usual, fs::perms::all);
      },
      [&] { fs::create_directory_symlink(root, usual); },
      [&] { std::ofstream(usual) << "not a folder"; },
  };
  std::vector<fs::path> seen;
  for (const auto& plant : plants) {
    plant();
    auto temp = fw::private_temp_dir(root, id);
    ASSERT_TRUE(temp) << temp.error();
    EXPECT_NE(*temp, usual);
    EXPECT_EQ(temp->parent_path(), root);
    EXPECT_TRUE(temp->filename().string().starts_with(usual.filename().string() + "-"));
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(*temp)));
    EXPECT_EQ(mode_of(*temp), 0700u);
    // The folders of earlier rounds still exist, so each round must come up with a name of its
    // own.
    EXPECT_EQ(std::ranges::count(seen, *temp), 0);
    seen.push_back(*temp);
    // Removes only what was planted: the folder is empty, and a link is removed without touching
    // root, its target.
    fs::remove(usual);
  }
  // With the usual name free, that is the folder.
  auto temp = fw::private_temp_dir(root, id);
  ASSERT_TRUE(temp) << temp.error();
  EXPECT_EQ(*temp, usual);
}

TEST_F(Folders, IdentifierMustBeOneFolderName) {
  // The identifier becomes a single path component. An empty one or "." would name the parent
  // folder itself, ".." would climb out of it, "a/b" would nest, and joining "/abs" would replace
  // the whole path.
  for (const char* bad : {"", ".", "..", "a/b", "/abs"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(fw::resolve_folders(bad));
  }
}

TEST_F(Folders, PrivateFolderIsCreatedOrRefused) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> prepare;  // builds what already lies at the path
    const char* error;                             // nullptr: accepted
  };
  // A folder that would itself be accepted, so the row that links to it is refused for being a
  // link and for nothing else.
  const auto good = root / "good";
  fs::create_directory(good);
  fs::permissions(good, fs::perms::owner_all, fs::perm_options::replace);

  const Case cases[] = {
      {"missing", [](const fs::path&) {}, nullptr},
      {"own 0700 folder",
       [](const fs::path& p) {
         fs::create_directory(p);
         fs::permissions(p, fs::perms::owner_all, fs::perm_options::replace);
       },
       nullptr},
      {"group readable",
       [](const fs::path& p) {
         fs::create_directory(p);
         // Owner 0700 plus group read 0040 and group execute 0010 gives the 0750 named in the
         // expected error.
         fs::permissions(p, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec,
                         fs::perm_options::replace);
       },
       "mode 0750"},
      {"world writable",
       [](const fs::path& p) {
         fs::create_directory(p);
         fs::permissions(p, fs::perms::all, fs::perm_options::replace);
       },
       "mode 0777"},
      {"symlink to a private folder",
       [&good](const fs::path& p) { fs::create_directory_symlink(good, p); }, "symbolic link"},
      {"dangling symlink",
       [this](const fs::path& p) { fs::create_directory_symlink(root / "nowhere", p); },
       "symbolic link"},
      {"regular file", [](const fs::path& p) { std::ofstream(p) << "x"; }, "not a folder"},
      {"missing parent", [](const fs::path&) {}, "cannot create"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // This row needs a path two levels below root whose first level does not exist, as only the
    // last level may be created. The name is made a std::string because comparing two char
    // pointers would compare addresses.
    const fs::path path =
        std::string(c.name) == "missing parent" ? root / "no" / "such" : root / c.name;
    c.prepare(path);
    const auto old_mask = ::umask(0);  // creation must not depend on the caller's umask
    const auto result = fw::ensure_private_dir(path);
    ::umask(old_mask);
    if (c.error == nullptr) {
      ASSERT_TRUE(result) << result.error();
      EXPECT_EQ(*result, path);
      EXPECT_EQ(mode_of(path), 0700u);
    } else {
      ASSERT_FALSE(result);
      // A refusal must give both the reason and the path, so that the message is of use by itself.
      EXPECT_NE(result.error().find(c.error), std::string::npos) << result.error();
      EXPECT_NE(result.error().find(path.string()), std::string::npos) << result.error();
    }
  }
}

TEST_F(Folders, PrivateFolderOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can hand a folder to another user";
  const auto path = root / "foreign";
  fs::create_directory(path);
  // The mode is the accepted 0700, so the owner is the only ground left for refusing the folder.
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace);
  ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  const auto result = fw::ensure_private_dir(path);
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().find("owned by user 65534"), std::string::npos) << result.error();
}

}  // namespace
