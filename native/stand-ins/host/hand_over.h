#pragma once
// Hands the files chosen in a file manager to the program: their paths go into a private list
// file, and a "vantorel://menu" link naming the action and that file goes to the program.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "fw/result.h"

namespace standin {

// The absolute form of each path (relative ones against `cwd`, "." and ".." taken out). A path
// the list cannot carry (a line feed inside, or not UTF-8, which the reader would garble) is
// left out and reported through `skipped`.
std::vector<std::string> request_paths(const std::vector<std::string>& paths,
                                       const std::filesystem::path& cwd,
                                       const std::function<void(const std::string&)>& skipped);

// "<cache>/com.app.vantorel/hand-over", created 0700 when missing; refused when it is a link,
// not a folder, someone else's, or open to group or others.
fw::Result<std::filesystem::path> hand_over_folder(const std::filesystem::path& cache_home);

// A new list file (mode 0600, a name nobody else holds) with one path per line.
fw::Result<std::filesystem::path> write_list_file(const std::filesystem::path& folder,
                                                  const std::vector<std::string>& paths);

// Removes list files of earlier requests once they are older than `max_age_seconds`: the
// program reads each file once and never deletes it.
void prune_list_files(const std::filesystem::path& folder, long max_age_seconds);

// vantorel://menu?action=ACTION&file=PATH, both values percent-encoded (all but A-Z a-z 0-9
// "-._~").
std::string menu_link(std::string_view action, std::string_view list_file);

// Starts `program` with `link` as its one argument, in a session of its own, without waiting.
fw::Status start_program(const std::filesystem::path& program, const std::string& link);

}  // namespace standin
