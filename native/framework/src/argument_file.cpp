/*
 * Moves a program's secret arguments off its command line into a short-lived file, and passes the
 * file's path instead. move_secrets_to_file has ArgumentFile::write put one token on each line,
 * then inserts a single argument naming the file. The returned object owns the file and its
 * destructor deletes it, so the caller must keep it until the program has read the file.
 */
#include "fw/argument_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "fw/unique_fd.h"
#include "random_hex.h"

namespace fw {
namespace {

// What Ghostscript's reader of argument files takes literally: no blank ends the token, no
// quote or backslash is read as quoting.
bool plain_token(const std::string& token) {
  return !token.empty() && std::ranges::none_of(token, [](char c) {
    // Without the cast, a signed char would make UTF-8 bytes from 0x80 up negative, and they would
    // be refused as blanks.
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7F || c == '"' || c == '\'' || c == '\\';
  });
}

Status write_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const auto written = ::write(fd, bytes.data() + done, bytes.size() - done);
    // A signal interrupted the call before anything was written, so the same bytes are tried
    // again.
    if (written < 0 && errno == EINTR) continue;
    if (written < 0)
      return fail(std::string("cannot write the argument file: ") + std::strerror(errno));
    done += static_cast<std::size_t>(written);
  }
  return {};
}

}  // namespace

Result<std::unique_ptr<ArgumentFile>> ArgumentFile::write(const std::filesystem::path& folder,
                                                          const std::vector<std::string>& tokens) {
  std::string text;
  for (const auto& token : tokens) {
    // Tokens are checked before the file is created, so a refusal leaves nothing on disk. A
    // newline inside a token would otherwise split it into two arguments.
    if (!plain_token(token)) return fail("a secret argument cannot go into an argument file");
    text += token;
    text += '\n';
  }
  if (folder.empty() || !folder.is_absolute())
    return fail("no private folder for an argument file");
  auto path = folder / ("arguments-" + random_hex(16));
  // O_EXCL makes an existing name an error instead of reusing that file, and mode 0600 keeps other
  // users out.
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd) return fail(std::string("cannot make the argument file: ") + std::strerror(errno));
  // Owned from here: a failure below removes it again.
  std::unique_ptr<ArgumentFile> file(new ArgumentFile(std::move(path)));
  FW_TRY(write_all(fd.get(), text));
  // Closed by hand because a delayed write error may surface only here, where a destructor could
  // not report it.
  if (const int error = fd.close(); error != 0) {
    return fail(std::string("cannot write the argument file: ") + std::strerror(error));
  }
  return file;
}

ArgumentFile::~ArgumentFile() {
  ::unlink(path_.c_str());
}

Result<std::unique_ptr<ArgumentFile>> move_secrets_to_file(ProgramCall& call,
                                                           const std::filesystem::path& folder) {
  if (call.secrets.empty()) return std::unique_ptr<ArgumentFile>();
  if (call.argument_file.empty()) return fail("the program reads no argument file");
  auto file = FW_TRY(ArgumentFile::write(folder, call.secrets));
  // Cleared only after the write succeeded; on failure the call keeps its secrets and arguments
  // unchanged.
  call.secrets.clear();
  // A position past the end means append: secrets_at 5 with 3 arguments inserts at 3.
  const auto at = std::min(call.secrets_at, call.args.size());
  call.args.insert(call.args.begin() + static_cast<std::ptrdiff_t>(at),
                   call.argument_file + file->path().native());
  return file;
}

}  // namespace fw
