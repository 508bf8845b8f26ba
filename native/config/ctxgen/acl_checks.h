#pragma once
// Checks of single values in the access-control sources. Each answers nothing when the value is
// sound, else the problem in a few words (the caller adds file and key).
#include <optional>
#include <string>
#include <string_view>

namespace ctxgen::acl {

using Problem = std::optional<std::string>;

// A window label pattern: a file-name glob ("*", "?", "[...]" classes, "\" escapes) with at
// least one character, no "/", no white space or control characters, every class closed and no
// escape left dangling at the end.
Problem label_glob_problem(std::string_view pattern);

// A path pattern: a known folder variable ("$HOME"), alone or followed by "/" and a glob;
// never a ".." component, never an empty or dangling-escape glob.
Problem path_pattern_problem(std::string_view pattern);

// The program of a named command: an absolute path, or a path below the application-data
// folder ("$APPDATA/...") or the resource folder ("$RESOURCE/..."); no ".." component. A bare
// name or a relative path would be found through PATH or the working folder, which pages can
// influence.
Problem program_problem(std::string_view program);

// An address pattern: it begins with "https://" or "http://", or with a placeholder
// "{origin:<setting>}" that the installation settings resolve at start, followed by "/" or
// nothing.
Problem url_pattern_problem(std::string_view pattern);

// A regular expression as the run time compiles it (GRegex).
Problem regex_problem(const std::string& expression);

// A command name of a manifest: lower-case letters, digits and "_".
Problem command_name_problem(std::string_view name);

// Whether `name` (without "$") is a folder variable that path patterns may begin with.
bool is_folder_variable(std::string_view name);

}  // namespace ctxgen::acl
