/*
 * Builds small tar.gz archives in memory, has the unpacker write them below a scratch folder, and
 * compares the files on disk or the exact refusal text with what is expected. Item values describe
 * the entries, tar_gz turns them into bytes through libarchive, and the fixture saves those bytes
 * to a temporary file and runs unpack_file on it. Tests of refusals also look at the folder tree,
 * which must show no trace of the failed attempt. FIFO, missing and oversized sources are given
 * straight to unpack_file or read_source.
 */
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "commands/archive_unpacker.h"
#include "fw/testing/scratch_folder.h"

namespace vantorel::unpack {
namespace {

namespace fs = std::filesystem;
using fw::testing::ScratchFolder;

// The defaults describe a regular file with mode 0644. An empty symlink or hardlink means that the
// entry has no such target, and tar_gz then leaves the field unset.
struct Item {
  std::string name;
  unsigned type = AE_IFREG;
  int mode = 0644;
  std::string data;
  std::string symlink;
  std::string hardlink;
  // A fixed time other than now, so the first test can tell a restored time from the moment of
  // unpacking.
  time_t mtime = 1700000000;
};

Item entry(std::string name, unsigned type, int mode) {
  Item item;
  item.name = std::move(name);
  item.type = type;
  item.mode = mode;
  return item;
}
Item folder(std::string name, int mode = 0755) {
  return entry(std::move(name), AE_IFDIR, mode);
}
Item file(std::string name, std::string data = "x", int mode = 0644) {
  Item item = entry(std::move(name), AE_IFREG, mode);
  item.data = std::move(data);
  return item;
}
Item symlink(std::string name, std::string target) {
  Item item = entry(std::move(name), AE_IFLNK, 0777);
  item.symlink = std::move(target);
  return item;
}
// A hard link keeps the regular-file type and is told apart by its target alone, so tar_gz looks
// at that field to decide that the entry has no data.
Item hardlink(std::string name, std::string target) {
  Item item = entry(std::move(name), AE_IFREG, 0644);
  item.hardlink = std::move(target);
  return item;
}

// A gzip-compressed pax archive of `items`, written by libarchive exactly as given (no name
// cleaning), so hostile entries reach the unpacker as an attacker would craft them.
std::string tar_gz(const std::vector<Item>& items) {
  std::string bytes;
  archive* writer = archive_write_new();
  archive_write_add_filter_gzip(writer);
  // This format falls back on pax extended headers where the plain tar header is too small, which
  // lets the 5000-byte name of a later case through.
  archive_write_set_format_pax_restricted(writer);
  archive_write_open(
      writer, &bytes, nullptr,
      [](archive*, void* into, const void* data, size_t size) -> la_ssize_t {
        static_cast<std::string*>(into)->append(static_cast<const char*>(data), size);
        // Reporting the full size tells libarchive that the block was taken whole; a smaller
        // number would make it offer the rest again.
        return static_cast<la_ssize_t>(size);
      },
      nullptr);
  for (const auto& item : items) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, item.name.c_str());
    archive_entry_set_filetype(entry, item.type);
    archive_entry_set_perm(entry, static_cast<mode_t>(item.mode));
    archive_entry_set_mtime(entry, item.mtime, 0);
    if (!item.symlink.empty()) archive_entry_set_symlink(entry, item.symlink.c_str());
    if (!item.hardlink.empty()) archive_entry_set_hardlink(entry, item.hardlink.c_str());
    // Device numbers are set for character devices alone, the one device type the cases use.
    if (item.type == AE_IFCHR) archive_entry_set_rdev(entry, makedev(1, 3));
    // Links, folders, devices and FIFOs get a size of zero and no body.
    const bool has_data = item.type == AE_IFREG && item.hardlink.empty();
    // The size goes into the header, which precedes the data in a tar stream, so it has to be set
    // before archive_write_header.
    archive_entry_set_size(entry, has_data ? static_cast<la_int64_t>(item.data.size()) : 0);
    EXPECT_EQ(archive_write_header(writer, entry), ARCHIVE_OK) << archive_error_string(writer);
    if (has_data) archive_write_data(writer, item.data.data(), item.data.size());
    archive_entry_free(entry);
  }
  // Closing writes the end of the archive and the last compressed bytes through the callback, so
  // the string is complete only after this line.
  archive_write_close(writer);
  archive_write_free(writer);
  return bytes;
}

// Bytes that do not compress, so cutting the archive surely cuts into the data.
std::string noise(std::size_t size) {
  // A linear congruential generator with a fixed seed: the same size gives the same bytes on each
  // call, which a later test uses to compare a file with a fresh noise(100000).
  std::string bytes(size, '\0');
  std::uint32_t state = 12345;
  for (char& byte : bytes) {
    state = state * 1103515245u + 12345u;
    // Takes the top byte because the low bits of such a generator repeat after short cycles. The
    // unsigned arithmetic wraps by definition.
    byte = static_cast<char>(state >> 24);
  }
  return bytes;
}

// A file that cannot be opened reads as empty text, so a comparison with expected contents fails
// instead of throwing.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every path below `top`, relative to it (links not followed).
std::set<std::string> tree(const fs::path& top) {
  std::set<std::string> paths;
  for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator();
       ++it) {
    // lexically_relative works on the text of the path, so a link is listed under its own name and
    // not under its target's.
    paths.insert(it->path().lexically_relative(top).string());
  }
  return paths;
}

// Each test gets a scratch folder with a library to unpack into and, beside it, an outside folder
// whose file "victim" must survive. The tool folder itself is not created, so tests that need an
// earlier install make one.
class Unpack : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(library_);
    fs::create_directories(outside_);
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before a test reads it.
    std::ofstream(outside_ / "victim") << "original";
  }

  fw::Status unpack_archive(const std::string& bytes, const fs::path& destination,
                            const Limits& limits = {}) {
    const fs::path source = scratch_ / "archive.tar.gz";
    std::ofstream(source, std::ios::binary) << bytes;
    auto result = unpack_file(source, library_, destination, limits);
    // The archive lies in the scratch folder, so it is removed before the result is returned;
    // otherwise it would show up when a test compares the tree before and after.
    fs::remove(source);
    return result;
  }

  // Must stay the first member: the paths below are initialised from it, and members are
  // initialised in the order of their declaration.
  ScratchFolder scratch_;
  fs::path library_ = scratch_ / "lib";
  fs::path outside_ = scratch_ / "outside";
  fs::path tool_ = library_ / "tool";
};

TEST_F(Unpack, ToolArchiveKeepsModesTimesAndLinks) {
  // The entries are chosen for their edge cases: "./" names the destination itself, "share/" has
  // no entry and must be created for its files, and "ro/" is read-only before a file arrives in
  // it.
  auto result = unpack_archive(tar_gz({
                                   folder("./"),
                                   folder("bin/"),
                                   file("bin/tool", "#!/bin/sh\necho hi\n", 0755),
                                   file("share/readme", "read me", 0640),
                                   folder("ro/", 0555),
                                   file("ro/inside", "in", 0444),
                                   symlink("bin/alias", "tool"),
                                   hardlink("share/hard", "share/readme"),
                                   file("./zero", "", 0600),
                               }),
                               tool_);
  ASSERT_TRUE(result) << result.error();

  const auto mode = [](const fs::path& path) {
    // lstat looks at the path itself without following a link, and the mask 07777 keeps the
    // special bits besides the permissions, so a stray set-user-id bit would be noticed.
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
  };
  EXPECT_EQ(mode(tool_ / "bin/tool"), 0755u);
  EXPECT_EQ(::access((tool_ / "bin/tool").c_str(), X_OK), 0);
  EXPECT_EQ(mode(tool_ / "share/readme"), 0640u);
  EXPECT_EQ(mode(tool_ / "ro"), 0555u);  // applied after its file was written
  EXPECT_EQ(mode(tool_ / "ro/inside"), 0444u);
  EXPECT_EQ(mode(tool_ / "zero"), 0600u);
  EXPECT_EQ(read_text(tool_ / "bin/tool"), "#!/bin/sh\necho hi\n");
  EXPECT_EQ(fs::read_symlink(tool_ / "bin/alias"), "tool");
  // equivalent compares device and inode, which shows a true hard link and not a copy with the
  // same contents.
  EXPECT_TRUE(fs::equivalent(tool_ / "share/hard", tool_ / "share/readme"));

  struct stat info {};
  ASSERT_EQ(::stat((tool_ / "bin/tool").c_str(), &info), 0);
  EXPECT_EQ(info.st_mtim.tv_sec, 1700000000);
  // Only the destination appeared: no staging folder is left beside it.
  EXPECT_EQ(tree(library_).count("tool"), 1u);
  for (const auto& path : tree(library_)) EXPECT_FALSE(path.starts_with(".")) << path;
}

TEST_F(Unpack, StoredTimeZeroBecomesOneSecond) {
  Item item = file("old");
  // An archive time of 0 is expected on disk as second 1, while other times, such as the
  // 1700000000 above, come through unchanged.
  item.mtime = 0;
  ASSERT_TRUE(unpack_archive(tar_gz({item}), tool_));
  struct stat info {};
  ASSERT_EQ(::stat((tool_ / "old").c_str(), &info), 0);
  EXPECT_EQ(info.st_mtim.tv_sec, 1);
}

TEST_F(Unpack, LaterEntryOfTheSameNameWins) {
  // A tar archive may hold the same name twice; the second entry has to replace the first instead
  // of failing or being appended.
  ASSERT_TRUE(unpack_archive(tar_gz({file("a", "first"), file("a", "second")}), tool_));
  EXPECT_EQ(read_text(tool_ / "a"), "second");
}

TEST_F(Unpack, ExistingDestinationIsReplacedWhole) {
  fs::create_directories(tool_);
  std::ofstream(tool_ / "stale") << "old";
  // The old install shares the name "bin" with the archive and has "stale" for itself. Replacing
  // the folder whole must overwrite the one and drop the other, where a merge would leave "stale"
  // behind.
  std::ofstream(tool_ / "bin") << "old";
  ASSERT_TRUE(unpack_archive(tar_gz({file("bin", "new")}), tool_));
  EXPECT_EQ(read_text(tool_ / "bin"), "new");
  EXPECT_FALSE(fs::exists(tool_ / "stale"));
  EXPECT_EQ(tree(library_), (std::set<std::string>{"tool", "tool/bin"}));
}

TEST_F(Unpack, MissingFoldersBelowTheLibraryAreCreated) {
  // Neither "a" nor "b" exists yet, so the unpacker has to create both on the way to the
  // destination.
  ASSERT_TRUE(unpack_archive(tar_gz({file("f")}), library_ / "a" / "b" / "tool"));
  EXPECT_TRUE(fs::exists(library_ / "a/b/tool/f"));
}

// One archive that must be refused and the text it must be refused with. The name also picks
// special handling: the case called "truncated" has its bytes cut by the test.
struct HostileCase {
  const char* name;
  std::vector<Item> items;
  std::string error;  // the whole text, or its start when `prefix_only`
  bool prefix_only = false;
};

// Every hostile archive fails as a whole: nothing outside the destination changes, and the
// destination keeps what it held before.
class HostileArchive : public Unpack, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileArchive, RefusedWithNothingWritten) {
  fs::create_directories(tool_);
  std::ofstream(tool_ / "previous") << "old";
  // Taken over the whole scratch folder, not just the library, so a file that escaped into the
  // outside folder would be noticed too.
  const auto before = tree(scratch_.path());

  std::string bytes = tar_gz(GetParam().items);
  // Cuts the compressed bytes and not the entries, so the archive begins well and ends in the
  // middle of the data of its second file.
  if (std::string(GetParam().name) == "truncated") bytes.resize(bytes.size() / 2);
  auto result = unpack_archive(bytes, tool_);

  ASSERT_FALSE(result);
  if (GetParam().prefix_only) {
    EXPECT_TRUE(result.error().starts_with(GetParam().error)) << result.error();
  } else {
    EXPECT_EQ(result.error(), GetParam().error);
  }
  // The tree compares names only; the two reads after it cover contents that changed under an
  // unchanged name.
  EXPECT_EQ(tree(scratch_.path()), before);
  EXPECT_EQ(read_text(outside_ / "victim"), "original");
  EXPECT_EQ(read_text(tool_ / "previous"), "old");
  // An entry written to its absolute path would land outside the scratch folder, where the tree
  // comparison cannot see it.
  EXPECT_FALSE(fs::exists("/vantorel-absolute-entry"));
}

// 5000 bytes exceed the unpacker's own limit of 4096 for a name, and the message quotes just the
// first 200 of them.
const std::string kLong(5000, 'a');
// 300 bytes pass the 4096 limit but exceed the 255 that common Linux file systems allow for one
// component, so this refusal comes from the system as error 36.
const std::string kLongComponent(300, 'b');

// Two cases need tracing. In symlink_chain_escape, "p/q/c" leads to p; read as text,
// "c/../../../outside/victim" stays inside, but followed through c it climbs from p to the
// destination, the library and the scratch folder, and reaches the real victim. In
// hardlinked_symlink_escape, "../x" is harmless in a/, yet the same link under the name l2 at the
// top points out of the destination. The truncated case compares the start alone, as the rest
// depends on where reading stops.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileArchive,
    ::testing::Values(
        HostileCase{"dot_dot",
                    {file("good"), file("../outside/evil")},
                    "cannot unpack \"../outside/evil\": the name climbs out of the destination "
                    "with \"..\""},
        HostileCase{"dot_dot_inside",
                    {file("a/../../evil")},
                    "cannot unpack \"a/../../evil\": the name climbs out of the destination "
                    "with \"..\""},
        HostileCase{"absolute",
                    {file("/vantorel-absolute-entry")},
                    "cannot unpack \"/vantorel-absolute-entry\": the name is an absolute path"},
        HostileCase{"symlink_escape_then_write_through",
                    {symlink("out", "../../outside"), file("out/evil")},
                    "cannot unpack \"out\": the symbolic link leads out of the destination"},
        HostileCase{"absolute_symlink",
                    {symlink("out", "/etc")},
                    "cannot unpack \"out\": the symbolic link leads out of the destination"},
        HostileCase{"write_through_inner_symlink",
                    {folder("real/"), symlink("in", "real"), file("in/evil")},
                    "cannot unpack \"in/evil\": a folder on its path is a symbolic link or a "
                    "file"},
        HostileCase{"symlink_chain_escape",
                    {symlink("p/q/c", ".."), symlink("p/q/a", "c/../../../outside/victim")},
                    "cannot unpack \"p/q/a\": the symbolic link leads out of the destination "
                    "through other links"},
        HostileCase{"hardlinked_symlink_escape",
                    {folder("a/"), symlink("a/l", "../x"), hardlink("l2", "a/l")},
                    "cannot unpack \"l2\": the symbolic link leads out of the destination "
                    "through other links"},
        HostileCase{"hardlink_outside",
                    {hardlink("passwd", "../outside/victim")},
                    "cannot unpack \"passwd\": the hard link's target: the name climbs out of "
                    "the destination with \"..\""},
        HostileCase{"hardlink_absolute",
                    {hardlink("passwd", "/etc/passwd")},
                    "cannot unpack \"passwd\": the hard link's target: the name is an absolute "
                    "path"},
        HostileCase{"hardlink_to_nothing",
                    {hardlink("passwd", "etc/passwd")},
                    "cannot unpack \"passwd\": the hard link's target is not an earlier entry "
                    "of the archive"},
        HostileCase{"char_device",
                    {entry("null", AE_IFCHR, 0666)},
                    "cannot unpack \"null\": it is a device file, FIFO or socket"},
        HostileCase{"fifo",
                    {entry("pipe", AE_IFIFO, 0644)},
                    "cannot unpack \"pipe\": it is a device file, FIFO or socket"},
        HostileCase{"setuid",
                    {file("su", "x", 04755)},
                    "cannot unpack \"su\": it has the set-user-id or set-group-id bit"},
        HostileCase{"setgid_folder",
                    {folder("shared/", 02775)},
                    "cannot unpack \"shared/\": it has the set-user-id or set-group-id bit"},
        HostileCase{"huge_name",
                    {file(kLong)},
                    "cannot unpack \"" + std::string(200, 'a') +
                        "...\": the name is longer than 4096 bytes"},
        HostileCase{
            "component_too_long",
            {file(kLongComponent)},
            "cannot unpack \"" + std::string(200, 'b') + "...\": File name too long (os error 36)"},
        HostileCase{"folder_then_file_of_same_name",
                    {folder("x/"), file("x")},
                    "cannot unpack \"x\": a folder of the archive has that name"},
        HostileCase{"truncated", {file("a"), file("big", noise(200000))}, "cannot ", true}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(Unpack, NotAnArchiveFailsAndCreatesNothing) {
  auto result = unpack_archive("this is plain text, not an archive", tool_);
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().starts_with("cannot read the archive: ")) << result.error();
  // Not even an empty destination folder or a staging folder may remain in the library.
  EXPECT_TRUE(tree(library_).empty());
}

TEST_F(Unpack, MissingSourceGivesTheSystemsTextAlone) {
  auto result = unpack_file(scratch_ / "none.tar.gz", library_, tool_);
  ASSERT_FALSE(result);
  // The system's message is expected as it is, without the "cannot read the archive" that other
  // source failures begin with.
  EXPECT_EQ(result.error(), "No such file or directory (os error 2)");
  EXPECT_FALSE(fs::exists(tool_));
}

TEST_F(Unpack, DestinationsOutsideTheLibraryAreRefused) {
  // Two obstacles inside the library: a link that leads to the outside folder, and a plain file
  // where a folder would be needed.
  fs::create_symlink(outside_, library_ / "link");
  std::ofstream(library_ / "plain") << "file";
  const std::string archive = tar_gz({file("evil")});
  const auto refused = [](const fs::path& where, const std::string& why) {
    return "refused to unpack into " + where.string() + ": " + why;
  };
  const std::string only_inside = "only folders inside " + library_.string() + " may be written";
  struct Case {
    fs::path destination;
    std::string error;
  };
  // The link is refused with different texts depending on its place: as a folder on the way it
  // breaks the path, as the last component it is the destination and not a folder. The library
  // itself is refused as well, since replacing it would replace all the tools at once.
  for (const auto& c : std::vector<Case>{
           {outside_, refused(outside_, only_inside)},
           {scratch_ / "elsewhere", refused(scratch_ / "elsewhere", only_inside)},
           {library_, refused(library_, only_inside)},
           {library_ / "a" / ".." / ".." / "outside",
            refused(library_ / "a" / ".." / ".." / "outside", "the path contains \"..\"")},
           {library_ / "link" / "tool",
            refused(library_ / "link" / "tool",
                    "a folder on its path is a symbolic link or a file")},
           {library_ / "link",
            "cannot unpack into " + (library_ / "link").string() + ": it is not a folder"},
           {library_ / "plain",
            "cannot unpack into " + (library_ / "plain").string() + ": it is not a folder"},
       }) {
    auto result = unpack_archive(archive, c.destination);
    ASSERT_FALSE(result) << c.destination;
    EXPECT_EQ(result.error(), c.error);
  }
  EXPECT_EQ(tree(outside_), (std::set<std::string>{"victim"}));
  // The refused destination "a/../../outside" must not leave a folder "a" behind, and the link and
  // the plain file must still be there.
  EXPECT_EQ(tree(library_), (std::set<std::string>{"link", "plain"}));
}

TEST_F(Unpack, GroupAndOthersNeverGetWritePermission) {
  // Write permission for group and others is taken away and the rest stays: 0777 becomes 0755,
  // 0666 becomes 0644 and 0620 becomes 0600. The destination, which has no entry here, is expected
  // to have 0755.
  ASSERT_TRUE(unpack_archive(tar_gz({folder("shared/", 0777), file("shared/tool", "x", 0777),
                                     file("notes", "x", 0666), file("mine", "x", 0620)}),
                             tool_));
  const auto mode = [](const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
  };
  EXPECT_EQ(mode(tool_ / "shared"), 0755u);
  EXPECT_EQ(mode(tool_ / "shared/tool"), 0755u);
  EXPECT_EQ(mode(tool_ / "notes"), 0644u);
  EXPECT_EQ(mode(tool_ / "mine"), 0600u);
  EXPECT_EQ(mode(tool_), 0755u);
}

// An archive past a ceiling fails whole: the previous install stays exactly as it was and no
// staging folder is left.
TEST_F(Unpack, ArchivesPastACeilingFailWholeAndKeepThePreviousInstall) {
  struct Case {
    const char* what;
    Limits limits;
    std::vector<Item> items;
    std::string error;
  };
  Limits few_entries;
  // The folder counts as an entry: "a/" and its three files make four, one more than allowed,
  // while the files alone would fit.
  few_entries.max_entries = 3;
  Limits small;
  // One MiB lies between one file and two: each has 600 KiB and would pass alone, but together
  // they reach 1200 KiB. The limit is thus on the sum.
  small.max_bytes = 1 << 20;
  Limits low_ratio;
  // Four MiB of zeros shrink to a few KiB under gzip, far beyond 20 to 1. The floor of 64 KiB lies
  // well below the unpacked size, so it does not keep the ratio from being judged.
  low_ratio.max_ratio = 20;
  low_ratio.ratio_floor = 64 * 1024;
  const std::vector<Case> cases = {
      {"entries",
       few_entries,
       {folder("a/"), file("a/1"), file("a/2"), file("a/3")},
       "cannot unpack the archive: it holds more than 3 entries"},
      {"bytes",
       small,
       {file("a", noise(600 * 1024)), file("b", noise(600 * 1024))},
       "cannot unpack the archive: its files add up to more than 1 MiB"},
      {"ratio",
       low_ratio,
       {file("zeros", std::string(4 << 20, '\0'))},
       "cannot unpack the archive: it unpacks to more than 20 times its size"},
  };
  for (const auto& c : cases) {
    // Each case starts from a freshly unpacked previous install, so a case that damaged it cannot
    // affect the next one.
    fs::remove_all(tool_);
    ASSERT_TRUE(unpack_archive(tar_gz({file("previous", "old", 0755)}), tool_));
    const auto before = tree(library_);
    auto result = unpack_archive(tar_gz(c.items), tool_, c.limits);
    ASSERT_FALSE(result) << c.what;
    EXPECT_EQ(result.error(), c.error) << c.what;
    EXPECT_EQ(tree(library_), before) << c.what;
    EXPECT_EQ(read_text(tool_ / "previous"), "old") << c.what;
  }
}

TEST_F(Unpack, DefaultCeilingsTakeARealToolArchive) {
  std::vector<Item> items{folder("bin/")};
  // Fifty files of noise make about 5 MB that hardly compress, so the default limits on entries,
  // bytes and ratio are all expected to let them through. The tree then holds the folder and its
  // 50 files, 51 paths.
  for (int i = 0; i < 50; ++i) items.push_back(file("bin/p" + std::to_string(i), noise(100000)));
  ASSERT_TRUE(unpack_archive(tar_gz(items), tool_));
  EXPECT_EQ(tree(tool_).size(), 51u);
}

// A FIFO as the source holds nobody: it is refused at once, with nothing written.
TEST_F(Unpack, AFifoAsSourceIsRefusedAtOnce) {
  const fs::path fifo = scratch_ / "archive.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here.
  // Both calls run in their own threads, so the test can wait five seconds and report a hang
  // instead of waiting without end.
  auto unpacked =
      std::async(std::launch::async, [&] { return unpack_file(fifo, library_, tool_); });
  auto read = std::async(std::launch::async, [&] { return read_source(fifo, 1 << 20); });
  ASSERT_EQ(unpacked.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  ASSERT_EQ(read.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  // Both functions are expected to refuse with the same text.
  const std::string refusal =
      "cannot read the archive " + fifo.string() + ": it is not a regular file";
  auto unpack_result = unpacked.get();
  ASSERT_FALSE(unpack_result);
  EXPECT_EQ(unpack_result.error(), refusal);
  auto read_result = read.get();
  ASSERT_FALSE(read_result);
  EXPECT_EQ(read_result.error(), refusal);
  EXPECT_FALSE(fs::exists(tool_));
}

TEST_F(Unpack, ReadSourceAnswersTheWholeFileUpToItsCeiling) {
  const fs::path source = scratch_ / "archive.tar.gz";
  std::ofstream(source, std::ios::binary) << noise(100000);
  // The ceiling is inclusive: a file of exactly 100000 bytes is returned whole, and with a ceiling
  // one byte lower the same file is refused, not cut short.
  auto whole = read_source(source, 100000);
  ASSERT_TRUE(whole) << whole.error();
  EXPECT_EQ(*whole, noise(100000));
  auto capped = read_source(source, 99999);
  ASSERT_FALSE(capped);
  EXPECT_EQ(capped.error(),
            "cannot read the archive " + source.string() + ": it is larger than 99999 bytes");
  auto missing = read_source(scratch_ / "none", 10);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace vantorel::unpack
