#pragma once
// Glob matching over "/"-separated paths, as the path scopes use it.
//
// Within one component "*" matches any run of characters, "?" one character and "[...]" one
// character of a class ("[a-z]", "[!x]" or "[^x]" for a negated class); "\" makes the next
// character literal. A component that is exactly "**" matches zero or more whole components.
// No wildcard ever crosses a "/".
//
// A path component that begins with "." (a hidden file or folder, and "." or "..") is matched
// only by a pattern component that begins with a literal "." (written "." or "\."); "*", "?",
// a class and "**" never reach it. So "/home/u/**" does not match "/home/u/.ssh/id" nor
// "/home/u/src/.git/config", while "/home/u/.config/**" matches "/home/u/.config/app/x".
//
// Empty components (a doubled or trailing "/") are ignored on both sides; a pattern that begins
// with "/" matches only paths that begin with "/" and the other way round.
#include <string>
#include <string_view>

namespace fw {

bool glob_match(std::string_view pattern, std::string_view path);

// Escapes every character that the matcher would read as a wildcard, so that a folder path can
// be put in front of a pattern and match only itself.
std::string glob_escape(std::string_view literal);

}  // namespace fw
