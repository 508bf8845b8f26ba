// Secret arguments in a private argument file: what the file holds, who may read it, when it
// goes, and the tokens that cannot be written so that the program reads them back whole.
#include "fw/argument_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "fw/testing/scratch_folder.h"

namespace fw {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// A path that cannot be opened gives an empty string, so a missing file shows up as a content
// mismatch.
std::string read_all(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ArgumentFile, HoldsOneTokenALineForItsOwnerAloneUntilItGoes) {
  testing::ScratchFolder folder;
  // Declared outside the block so that the path outlives the file object and can show that the
  // file went with it.
  fs::path path;
  {
    auto file = ArgumentFile::write(folder.path(), {"-dOwnerPassword=<6f>", "-dUserPassword=<75>"});
    ASSERT_TRUE(file.has_value()) << file.error();
    path = (*file)->path();
    EXPECT_EQ(path.parent_path(), folder.path());
    EXPECT_EQ(read_all(path), "-dOwnerPassword=<6f>\n-dUserPassword=<75>\n");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type bits. 0600 is read and write for the owner, nothing for group
    // or others.
    EXPECT_EQ(info.st_mode & 0777, 0600U);
    // Each run has a file of its own.
    auto other = ArgumentFile::write(folder.path(), {"x"});
    ASSERT_TRUE(other.has_value());
    EXPECT_NE((*other)->path(), path);
  }
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(fs::is_empty(folder.path()));
}

TEST(ArgumentFile, RefusesTokensTheProgramWouldNotReadBackWhole) {
  testing::ScratchFolder folder;
  for (const auto& token : {"a b", "a\nb", "\"a\"", "a\\b", "it's", "a\tb", ""}) {
    // The good token in front shows that one bad token refuses the whole call; the check for an
    // empty folder below shows that no partly written file stays behind.
    EXPECT_FALSE(ArgumentFile::write(folder.path(), {"ok", token})) << token;
  }
  EXPECT_FALSE(ArgumentFile::write("relative", {"ok"}));
  EXPECT_TRUE(fs::is_empty(folder.path()));
}

TEST(ArgumentFile, TakesThePlaceOfTheSecretsInTheArgumentList) {
  testing::ScratchFolder folder;
  ProgramCall call;
  call.args = {"-dSAFER", "-sDEVICE=pdfwrite", "/in.pdf"};
  call.secrets = {"-dUserPassword=<75>"};
  // Index in args where the file's token goes: 2 puts it after -sDEVICE=pdfwrite and before
  // /in.pdf.
  call.secrets_at = 2;
  call.argument_file = "@";
  auto file = move_secrets_to_file(call, folder.path());
  ASSERT_TRUE(file.has_value()) << file.error();
  ASSERT_NE(*file, nullptr);
  EXPECT_EQ(call.args,
            (Args{"-dSAFER", "-sDEVICE=pdfwrite", "@" + (*file)->path().native(), "/in.pdf"}));
  EXPECT_TRUE(call.secrets.empty());

  ProgramCall plain;
  plain.args = {"/in.pdf"};
  auto none = move_secrets_to_file(plain, folder.path());
  ASSERT_TRUE(none.has_value());
  // Success with a null pointer means there were no secrets to move, so has_value() alone does not
  // promise a file.
  EXPECT_EQ(*none, nullptr);
  EXPECT_EQ(plain.args, Args{"/in.pdf"});
}

}  // namespace
}  // namespace fw
