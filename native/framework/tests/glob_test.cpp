#include "fw/glob.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct GlobCase {
  std::string pattern;
  std::string path;
  bool matches;
};

void expect_cases(const std::vector<GlobCase>& cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(fw::glob_match(c.pattern, c.path), c.matches)
        << "pattern \"" << c.pattern << "\" against \"" << c.path << "\"";
  }
}

TEST(Glob, DoubleStarCrossesFoldersButNeverHiddenOnes) {
  expect_cases({
      {"/home/u/**", "/home/u/a.png", true},
      {"/home/u/**", "/home/u/Pictures/2024/a.png", true},
      {"/home/u/**", "/home/u", true},
      {"/home/u/**", "/home/ux/a.png", false},
      {"/home/u/**", "/home/a.png", false},
      {"/home/u/**", "/home/u/.ssh", false},
      {"/home/u/**", "/home/u/.ssh/id_ed25519", false},
      {"/home/u/**", "/home/u/src/.git/config", false},
      {"/home/u/**", "/home/u/src/app/.env", false},
      {"/home/u/**", "/home/u/./a", false},
      {"/home/u/**", "/home/u/a/../../etc", false},
      {"/home/u/**", "/home/u/file.with.dots/x.tar.gz", true},
      {"/a/**/b", "/a/b", true},
      {"/a/**/b", "/a/x/b", true},
      {"/a/**/b", "/a/x/y/z/b", true},
      {"/a/**/b", "/a/x/b/c", false},
      {"/a/**/b", "/a/.x/b", false},
      {"/a/**/b/**/c", "/a/b/x/b/y/c", true},
      {"/**/a/**/b", "/a/x/a/b", true},
      {"/a/**/**/b", "/a/b", true},
      {"/**", "/x/y", true},
      {"/**", "/.x", false},
      {"/**", "/x/.y/z", false},
  });
}

TEST(Glob, LiteralDotReachesHiddenComponents) {
  expect_cases({
      {"/home/u/.config/**", "/home/u/.config/app/settings.json", true},
      {"/home/u/\\.config/**", "/home/u/.config/app/x", true},
      {"/home/u/.local/share/app/*", "/home/u/.local/share/app/log.txt", true},
      {"/home/u/.config/**", "/home/u/.config/app/.secret", false},
      {"/home/u/**/.git/config", "/home/u/a/b/.git/config", true},
      {"/home/u/.*", "/home/u/.bashrc", true},
      {"/home/u/.*", "/home/u/bashrc", false},
      {"/home/u/*", "/home/u/.bashrc", false},
      {"/home/u/?bashrc", "/home/u/.bashrc", false},
      {"/home/u/[.]bashrc", "/home/u/.bashrc", false},
      {"/home/u/*", "/home/u/..", false},
      {"/home/u/..", "/home/u/..", true},
  });
}

TEST(Glob, WildcardsStayInsideOneComponent) {
  expect_cases({
      {"/home/u/*", "/home/u/a.png", true},
      {"/home/u/*", "/home/u/a/b.png", false},
      {"/home/u/*", "/home/u", false},
      {"/a/*.png", "/a/x.png", true},
      {"/a/*.png", "/a/x.png.bak", false},
      {"/a/*.png", "/a/dir/x.png", false},
      {"/a/x*y", "/a/xy", true},
      {"/a/x*y", "/a/x/y", false},
      {"/a/*b*c*", "/a/xbyycz", true},
      {"/a/*b*c", "/a/xbyycz", false},
      {"/a/*x", "/a/yyy", false},
      {"/a/b**", "/a/bxyz", true},
      {"/a/b**", "/a/b/c", false},
      {"/a/?.txt", "/a/b.txt", true},
      {"/a/?.txt", "/a/bb.txt", false},
      {"/a/?.txt", "/a/.txt", false},
      {"/a/??", "/a/é", true},  // two bytes of UTF-8
  });
}

TEST(Glob, ClassesAndEscapes) {
  expect_cases({
      {"/a/[abc].txt", "/a/b.txt", true},
      {"/a/[abc].txt", "/a/d.txt", false},
      {"/a/[a-c]1", "/a/c1", true},
      {"/a/[a-c]1", "/a/d1", false},
      {"/a/[!a-c]1", "/a/d1", true},
      {"/a/[^a-c]1", "/a/b1", false},
      {"/a/[]]x", "/a/]x", true},
      {"/a/[ab", "/a/[ab", true},
      {"/a/[ab", "/a/a", false},
      {"/a/\\*", "/a/*", true},
      {"/a/\\*", "/a/b", false},
      {"/a/\\?", "/a/b", false},
      {"/a/\\[x]", "/a/[x]", true},
      {"/a/b\\", "/a/b\\", true},
  });
}

TEST(Glob, SlashesAndAbsoluteness) {
  expect_cases({
      {"/home/u", "/home/u", true},
      {"/home/u", "/home/u/", true},
      {"/home/u", "//home//u", true},
      {"/home/u", "/home/u/a", false},
      {"/home/u", "/home", false},
      {"home/*", "/home/u", false},
      {"/home/*", "home/u", false},
      {"/", "/", true},
      {"/*", "/", false},
  });
}

TEST(Glob, EscapedFolderMatchesOnlyItself) {
  const std::string folder = "/tmp/we[ir]d*?dir\\x";
  const std::string pattern = fw::glob_escape(folder) + "/**";
  expect_cases({
      {pattern, folder + "/a.png", true},
      {pattern, "/tmp/wed*?dir\\x/a.png", false},
      {pattern, "/tmp/weid*?dir\\x/a.png", false},
      {pattern, "/tmp/we[ir]dXXdir\\x/a.png", false},
  });
}

TEST(Glob, LongInputsFinish) {
  // Naive recursion over "*" or "**" takes exponential time on these.
  std::string deep;
  for (int i = 0; i < 3000; ++i) deep += "/a";
  expect_cases({
      {"/**/**/**/**/**/**/**/**/b", deep, false},
      {"/**/**/**/**/**/**/**/**/a", deep, true},
      {"/**/a/**/a/**/a/**/a/**/c", deep + "/b", false},
      {"/" + std::string(40, '*') + "b", "/" + std::string(20000, 'a'), false},
      {"/*a*a*a*a*a*a*a*a*a*b", "/" + std::string(20000, 'a'), false},
      {"/*a*a*a*a*a*a*a*a*a*b", "/" + std::string(20000, 'a') + "b", true},
  });
}

}  // namespace
