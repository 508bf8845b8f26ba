/*
 * Drives the installed minisign program so that tests can check signatures against files and keys
 * it wrote itself. A test first checks that the program exists, then makes a key pair in a folder,
 * then signs files with it; keys and signatures pass through disk and come back as text. Failures
 * of the program are recorded as non-fatal test failures, so the calling test runs on with
 * whatever text could be read.
 */
#pragma once
// Key pairs and signatures made by the real minisign tool, for the verification and updater
// tests.
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fw/gobject.h"
#include "fw/testing/scratch_folder.h"

namespace fw::testing {

inline std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void write_text(const std::filesystem::path& path, std::string_view text) {
  // The temporary stream closes at the end of the statement, so the bytes are on file before
  // another program is started to read them.
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string to_base64(std::string_view bytes) {
  const GCharPtr encoded(
      g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size()));
  return encoded.get();
}

// Runs a program (no shell); true when it exits 0.
inline bool run_program(const std::vector<std::string>& argv) {
  // These pointers borrow from `argv`, which must outlive the spawn; the closing null marks the
  // end of the list for GLib.
  std::vector<char*> raw;
  for (const auto& arg : argv) raw.push_back(const_cast<char*>(arg.c_str()));
  raw.push_back(nullptr);
  gint status = 0;
  const gboolean started =
      g_spawn_sync(nullptr, raw.data(), nullptr,
                   static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL),
                   nullptr, nullptr, nullptr, nullptr, &status, nullptr);
  return started && g_spawn_check_wait_status(status, nullptr);
}

struct MinisignKeys {
  std::filesystem::path public_file;
  std::filesystem::path secret_file;

  // The public-key file text, Base64-encoded: the form settings carry.
  std::string public_base64() const { return to_base64(read_text(public_file)); }

  // Signs `file` and answers the signature file's text.
  std::string sign(const std::filesystem::path& file, bool legacy = false,
                   const std::string& trusted_comment = "timestamp:1 file:package") const {
    // Signing the same file again writes to the same path, so the text is returned and earlier
    // results stay usable.
    const auto signature = file.string() + ".minisig";
    std::vector<std::string> argv = {"minisign", "-S",           "-s", secret_file.string(),
                                     "-m",       file.string(),  "-x", signature,
                                     "-t",       trusted_comment};
    if (legacy) argv.push_back("-l");
    EXPECT_TRUE(run_program(argv)) << "minisign -S failed";
    return read_text(signature);
  }
};

inline bool have_minisign() {
  return GCharPtr(g_find_program_in_path("minisign")) != nullptr;
}

// A fresh key pair without a password, in `folder` under `name`.
inline MinisignKeys make_minisign_keys(const std::filesystem::path& folder,
                                       const std::string& name) {
  MinisignKeys keys{folder / (name + ".pub"), folder / (name + ".key")};
  // Without -W minisign would ask for a password and the test run would wait for input.
  EXPECT_TRUE(run_program({"minisign", "-G", "-W", "-f", "-p", keys.public_file.string(), "-s",
                           keys.secret_file.string()}))
      << "minisign -G failed";
  return keys;
}

// A macro, not a function, because GTEST_SKIP returns from the function it stands in.
#define FW_REQUIRE_MINISIGN()                                                        \
  if (!::fw::testing::have_minisign()) {                                             \
    GTEST_SKIP() << "the minisign tool is not installed (apt-get install minisign)"; \
  }

}  // namespace fw::testing
