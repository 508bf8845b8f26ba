/*
 * Checks which paths `fw::PathScope` admits, and how `fw::resolve_existing_prefix` follows links,
 * against real files and symlinks rather than mocks. The fixture builds a fresh tree on disk for
 * each test, `variables()` supplies the folders that `$HOME` and `$TEMP` stand for, and `at()`
 * turns a name below the root into a full request. Tests then compare the resolved path or the
 * kind of refusal. Since results are links resolved to the end, a request under `home` is expected
 * back under `real-home`.
 */
#include "fw/path_scope.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "fw/testing/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// A throw-away tree:
//   real-home/                      the home folder, reached through the link "home"
//     Pictures/a.png  .ssh/id  Docs/.git/config  Private/p.txt
//     into -> Pictures              (link inside the scope)
//     escape -> ../outside          (link out of it)
//     planted -> ../outside/new.txt (dangling link out of it)
//     showhidden -> .ssh            (visible name, hidden target)
//     loop1 -> loop2 -> loop1
//   home -> real-home
//   tmp/clip.mp4
//   outside/secret.txt
class PathScopeTest : public ::testing::Test {
 protected:
  // Folders come first because an `std::ofstream` does not create missing parents and would fail
  // without a word. Links come last, though their targets need not exist when they are made.
  void SetUp() override {
    real_home_ = root_ / "real-home";
    for (const auto* folder : {"Pictures", ".ssh", "Docs/.git", "Private"}) {
      fs::create_directories(real_home_ / folder);
    }
    fs::create_directories(root_ / "tmp");
    fs::create_directories(root_ / "outside");
    for (const auto& file :
         {real_home_ / "Pictures/a.png", real_home_ / ".ssh/id", real_home_ / "Docs/.git/config",
          real_home_ / "Private/p.txt", root_ / "tmp/clip.mp4", root_ / "outside/secret.txt"}) {
      std::ofstream(file) << "x";
    }
    fs::create_directory_symlink(real_home_, root_ / "home");
    // A relative target is kept as text and read from the folder that holds the link, so
    // `../outside` in `real-home` means `outside` below the root.
    fs::create_directory_symlink("Pictures", real_home_ / "into");
    fs::create_directory_symlink("../outside", real_home_ / "escape");
    fs::create_symlink("../outside/new.txt", real_home_ / "planted");
    fs::create_directory_symlink(".ssh", real_home_ / "showhidden");
    fs::create_symlink("loop2", real_home_ / "loop1");
    fs::create_symlink("loop1", real_home_ / "loop2");
  }

  // HOME is deliberately the link and not `real_home_`: requests through either spelling must then
  // match, which holds only if the scope resolves the variable's folder as well.
  fw::PathScope::Variables variables() const {
    return {{"HOME", root_ / "home"}, {"TEMP", root_ / "tmp"}};
  }

  // Joins as plain text, so `//`, `/./` and `..` reach the code under test exactly as a case
  // spells them.
  std::string at(const std::string& relative) const { return root_.string() + "/" + relative; }

  fw::testing::ScratchFolder scratch_{"path-scope"};
  // Initialised from `scratch_`, so it must stay declared after it: members are initialised in
  // order of declaration.
  fs::path root_ = scratch_.path();
  fs::path real_home_;
};

struct ScopeCase {
  std::string path;  // below the tree's root unless it starts with "/"
  // No value means the path must be allowed.
  std::optional<fw::Refusal> refusal;
  std::string resolved = {};  // expected result below the root, when allowed and not empty
};

TEST_F(PathScopeTest, DecidesPathsOfHomeAndTemp) {
  const fw::PathScope scope({"$HOME/**", "$TEMP/**"}, {}, variables());
  using fw::Refusal;
  // Allowed cases include files that do not exist yet: `home/into/new.png` follows `into` to
  // `Pictures` and keeps the missing `new.png` at the end. Refusals are judged on the resolved
  // path, so `home/showhidden/id` becomes `real-home/.ssh/id`, whose dot folder `**` does not
  // match. Link loops count as out of scope, while a `..` component gives Traversal even where the
  // path would end inside the scope.
  const std::vector<ScopeCase> cases = {
      {"home/Pictures/a.png", std::nullopt, "real-home/Pictures/a.png"},
      {"real-home/Pictures/a.png", std::nullopt, "real-home/Pictures/a.png"},
      {"home/Pictures/not-yet.png", std::nullopt, "real-home/Pictures/not-yet.png"},
      {"home/New/deeper/x.png", std::nullopt, "real-home/New/deeper/x.png"},
      {"home/./Pictures//a.png", std::nullopt, "real-home/Pictures/a.png"},
      {"home/into/a.png", std::nullopt, "real-home/Pictures/a.png"},
      {"home/into/new.png", std::nullopt, "real-home/Pictures/new.png"},
      {"tmp/clip.mp4", std::nullopt, "tmp/clip.mp4"},
      {"home/.ssh/id", Refusal::OutOfScope},
      {"home/.ssh", Refusal::OutOfScope},
      {"home/Docs/.git/config", Refusal::OutOfScope},
      {"home/showhidden/id", Refusal::OutOfScope},
      {"home/escape/secret.txt", Refusal::OutOfScope},
      {"home/escape/new.txt", Refusal::OutOfScope},
      {"home/planted", Refusal::OutOfScope},
      {"home/loop1", Refusal::OutOfScope},
      {"home/loop1/x", Refusal::OutOfScope},
      {"outside/secret.txt", Refusal::OutOfScope},
      {"home-other/a.png", Refusal::OutOfScope},
      {"/", Refusal::OutOfScope},
      {"/etc/passwd", Refusal::OutOfScope},
      {"home/Pictures/../Pictures/a.png", Refusal::Traversal},
      {"home/..", Refusal::Traversal},
      {"tmp/../outside/secret.txt", Refusal::Traversal},
  };
  for (const auto& c : cases) {
    const std::string path = c.path.starts_with('/') ? c.path : at(c.path);
    const auto result = scope.check(path);
    if (!c.refusal) {
      // ASSERT rather than EXPECT, because the next line dereferences the result. The streamed
      // message is evaluated only on failure, so `error()` is read only when there is one.
      ASSERT_TRUE(result.has_value()) << path << ": " << result.error().cause;
      EXPECT_EQ(result->string(), at(c.resolved)) << path;
      EXPECT_TRUE(scope.allows(path));
    } else {
      ASSERT_FALSE(result.has_value()) << path << " resolved to " << result->string();
      EXPECT_EQ(result.error().kind, *c.refusal) << path;
      EXPECT_FALSE(scope.allows(path));
    }
  }
}

TEST_F(PathScopeTest, OddlyFormedRequestsAreRefused) {
  const fw::PathScope scope({"$HOME/**"}, {}, variables());
  using fw::Refusal;
  // The length 3 keeps the NUL byte in the string; without it the literal would end at once and
  // the case would repeat an allowed path. `../home/Pictures/a.png` is both relative and climbing,
  // and Traversal is the answer that wins.
  const std::vector<std::pair<std::string, Refusal>> cases = {
      {"Pictures/a.png", Refusal::OutOfScope},
      {"", Refusal::OutOfScope},
      {"~/Pictures/a.png", Refusal::OutOfScope},
      {"../home/Pictures/a.png", Refusal::Traversal},
      {at("home/Pictures/a.png") + std::string("\0/x", 3), Refusal::OutOfScope},
      {at("home/Pictures/a.png/.."), Refusal::Traversal},
  };
  for (const auto& [path, kind] : cases) {
    const auto result = scope.check(path);
    ASSERT_FALSE(result.has_value()) << path;
    EXPECT_EQ(result.error().kind, kind) << path;
  }
}

TEST_F(PathScopeTest, TraversalIsRefusedBeforeTheScopeWithItsCause) {
  // The request would land back inside the scope, and it is still refused.
  const fw::PathScope scope({"$HOME/**"}, {}, variables());
  const auto result = scope.check(at("home/Private/../Pictures/a.png"));
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind, fw::Refusal::Traversal);
  EXPECT_EQ(result.error().cause,
            "cannot traverse directory, rewrite the path without the use of `../`");
}

// The allow pattern covers `Private` too, so only the deny pattern can refuse these paths. The
// alias cases show that denial looks at the resolved path: `private-alias/new.txt` becomes
// `Private/new.txt` although that file does not exist.
TEST_F(PathScopeTest, DenyWinsOverAllow) {
  fs::create_directory_symlink("Private", real_home_ / "private-alias");
  const fw::PathScope scope({"$HOME/**"}, {"$HOME/Private/**"}, variables());
  const std::vector<std::pair<std::string, bool>> cases = {
      {"home/Pictures/a.png", true},
      {"home/Private/p.txt", false},
      {"home/Private/new.txt", false},
      {"home/private-alias/p.txt", false},  // resolved into the denied folder
      {"home/private-alias/new.txt", false},
  };
  for (const auto& [relative, allowed] : cases) {
    const auto result = scope.check(at(relative));
    EXPECT_EQ(result.has_value(), allowed) << relative;
    // The EXPECT above does not stop the test, so a path wrongly allowed still gets here and has
    // no error to read.
    if (!allowed && !result) {
      EXPECT_EQ(result.error().kind, fw::Refusal::OutOfScope);
    }
  }
}

TEST_F(PathScopeTest, PatternsWithUnknownVariablesAreDroppedAlone) {
  const fw::PathScope scope({"$APPDATA/**", "$HOME/*", "$TEMP/**", "$EMPTY/**"}, {},
                            {{"HOME", root_ / "home"},
                             {"TEMP", root_ / "tmp"},
                             {"EMPTY", fs::path()},
                             {"RELATIVE", fs::path("tmp")}});
  // Two of the four patterns remain, in their given order: APPDATA has no entry and EMPTY has an
  // empty folder. HOME appears as the folder behind the link.
  EXPECT_EQ(scope.allow_patterns(),
            (std::vector<std::string>{real_home_.string() + "/*", root_.string() + "/tmp/**"}));
  EXPECT_TRUE(scope.allows(at("tmp/clip.mp4")));
  EXPECT_TRUE(scope.allows(at("home/top.txt")));
  // A single `*` covers one level: `top.txt` matches, `Pictures/a.png` lies one level too deep.
  EXPECT_FALSE(scope.allows(at("home/Pictures/a.png")));

  // A relative folder would depend on the working directory, so its pattern is dropped, leaving a
  // scope that allows nothing.
  const fw::PathScope relative({"$RELATIVE/**"}, {}, {{"RELATIVE", fs::path("tmp")}});
  EXPECT_TRUE(relative.allow_patterns().empty());
  EXPECT_FALSE(relative.allows(at("tmp/clip.mp4")));
}

TEST_F(PathScopeTest, FolderNamesAreTakenLiterally) {
  // A folder whose name holds glob characters must not widen the scope, and a hidden folder
  // named by a variable is reachable because its dot is spelled out.
  const fs::path odd = root_ / "t[mp]*";
  const fs::path hidden_data = root_ / "real-home/.local/share/app";
  fs::create_directories(odd);
  // The decoy: read as a glob, `t[mp]*` matches `tp` (t, then p from the set, then nothing).
  fs::create_directories(root_ / "tp");
  fs::create_directories(hidden_data / "logs");
  std::ofstream(odd / "in.txt") << "x";
  std::ofstream(root_ / "tp/in.txt") << "x";
  std::ofstream(hidden_data / "logs/app.log") << "x";
  const fw::PathScope scope({"$TEMP/**", "$APPDATA/**"}, {},
                            {{"TEMP", odd}, {"APPDATA", root_ / "home/.local/share/app"}});
  EXPECT_TRUE(scope.allows((odd / "in.txt").string()));
  EXPECT_FALSE(scope.allows(at("tp/in.txt")));
  EXPECT_TRUE(scope.allows((hidden_data / "logs/app.log").string()));
  EXPECT_TRUE(scope.allows(at("home/.local/share/app/logs/app.log")));
  // Only the dots spelled in the variable's folder are excused; a hidden name matched by `**`
  // below it is still refused.
  EXPECT_FALSE(scope.allows(at("home/.local/share/app/.cache/x")));
  EXPECT_FALSE(scope.allows(at("home/.local/share/other/x")));
}

TEST_F(PathScopeTest, EmptyScopeAllowsNothing) {
  const fw::PathScope scope;
  EXPECT_FALSE(scope.allows(at("home/Pictures/a.png")));
  EXPECT_FALSE(scope.allows("/"));
}

struct ResolveCase {
  std::string link_target;              // of the link "l" in real-home
  // Carries its own leading slash; empty means the link itself is resolved.
  std::string below;                    // appended to the link
  std::optional<std::string> resolved;  // below the root; nothing for a failure
};

TEST_F(PathScopeTest, ResolvesLinksThroughTheExistingPrefix) {
  // Unlike in a request, `..` inside a link target is followed, but only through folders that
  // exist. Cancelled as text, `missing-dir/../../outside` would lead from `real-home` to `outside`
  // below the root; it must fail instead, as must a `..` after the file `a.png`. The target `l`
  // makes the link point at itself.
  const std::vector<ResolveCase> cases = {
      {"Pictures", "/a.png", "real-home/Pictures/a.png"},
      {"Pictures", "/x/y/z", "real-home/Pictures/x/y/z"},
      {"./Pictures/../Docs", "", "real-home/Docs"},
      {"../outside", "/secret.txt", "outside/secret.txt"},
      {(root_ / "tmp").string(), "/v.mp4", "tmp/v.mp4"},
      {"missing-dir/../../outside", "/secret.txt", std::nullopt},
      {"Pictures/a.png/../../outside", "", std::nullopt},
      {"l", "", std::nullopt},
  };
  for (const auto& c : cases) {
    // Removes the link and not its target. Creating a link over an existing name throws, and on
    // the first round there is simply nothing to remove.
    fs::remove(real_home_ / "l");
    fs::create_symlink(c.link_target, real_home_ / "l");
    const auto result = fw::resolve_existing_prefix(at("home/l" + c.below));
    if (c.resolved) {
      ASSERT_TRUE(result.has_value()) << c.link_target << ": " << result.error();
      EXPECT_EQ(result->string(), at(*c.resolved)) << c.link_target;
    } else {
      EXPECT_FALSE(result.has_value()) << c.link_target << " resolved to " << result->string();
    }
  }
  // A link in the last position is followed too, so the answer is the folder it leads to. No scope
  // is consulted here, which is why a place outside the home folder is a valid result.
  const auto absolute_target = fw::resolve_existing_prefix(at("home/escape"));
  ASSERT_TRUE(absolute_target.has_value());
  EXPECT_EQ(absolute_target->string(), at("outside"));
}

}  // namespace
