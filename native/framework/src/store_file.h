#pragma once
// The file side of the key-value store: reading the JSON object, moving an unreadable file
// aside, and replacing the file atomically so a crash at any moment leaves either the old
// or the new content, never a mix.
#include <chrono>
#include <expected>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "fw/result.h"

namespace fw::store_file {

enum class ReadFailure { Missing, Unreadable };

struct ReadError {
  ReadFailure kind;
  std::string reason;  // never the file's content
};

// The JSON object the file holds.
std::expected<nlohmann::json, ReadError> read(const std::filesystem::path& file);

// Renames `file` to "<name>.corrupt-<UTC time>" beside it (a numbered suffix when that name is
// taken); gives the new path.
Result<std::filesystem::path> keep_aside(const std::filesystem::path& file,
                                         std::chrono::system_clock::time_point now);

// keep_aside() with an error record naming the file, the reason it could not be read and
// `outcome` (what the store does now); never the file's content.
void keep_aside_logged(const std::filesystem::path& file, const std::string& reason,
                       const std::string& outcome);

// Writes `content` as two-space indented JSON to a private temporary file in the same folder,
// flushes it to disk and renames it over `file`. Creates missing folders first.
Status write(const std::filesystem::path& file, const nlohmann::json& content);

// Removes the temporary files of `file` that interrupted writes left behind. Only while no
// write of `file` can be in progress.
void remove_temporaries(const std::filesystem::path& file);

// The prefix of the temporary file names of `file`: "<name>.tmp-".
std::string temporary_prefix(const std::filesystem::path& file);

}  // namespace fw::store_file
