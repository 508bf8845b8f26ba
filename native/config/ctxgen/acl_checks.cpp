/*
 * Judges single texts from the access-control sources by scanning them, without looking at the
 * file system. The label and path checks end in one shared glob scanner, and the path and program
 * checks share the search for ".." components and the split of a leading "$NAME". In each check
 * the first problem found is the one returned, so the order of the tests decides which message the
 * user sees. The only shared data are two constant tables, so the checks may be called in any
 * order.
 */
#include "acl_checks.h"

#include <glib.h>

#include <algorithm>
#include <array>

#include "fw/gobject.h"

namespace ctxgen::acl {
namespace {

// The folder variables the run time substitutes in path patterns.
constexpr std::array<std::string_view, 24> kFolderVariables = {
    "APPCACHE", "APPCONFIG", "APPDATA", "APPLOCALDATA", "APPLOG",   "AUDIO",
    "CACHE",    "CONFIG",    "DATA",    "DESKTOP",      "DOCUMENT", "DOWNLOAD",
    "EXE",      "FONT",      "HOME",    "LOCALDATA",    "LOG",      "PICTURE",
    "PUBLIC",   "RESOURCE",  "RUNTIME", "TEMP",         "TEMPLATE", "VIDEO",
};

// The folders a program may lie in: the tool library and our own helpers. Everything else
// below the user's folders is writable by pages through the file-system commands.
constexpr std::array<std::string_view, 2> kProgramVariables = {"APPDATA", "RESOURCE"};

// Classes closed, no escape at the very end.
Problem glob_syntax_problem(std::string_view glob) {
  for (std::size_t i = 0; i < glob.size(); ++i) {
    if (glob[i] == '\\') {
      if (i + 1 == glob.size()) return "ends in an escape character";
      // Skips the escaped character, so "\[" does not open a class.
      ++i;
    } else if (glob[i] == '[') {
      // Looks for the "]" that closes the class. A "]" directly after the "[" or after the
      // negation counts as a member, so "[]" is unclosed while "[!]]" is complete.
      std::size_t j = i + 1;
      if (j < glob.size() && (glob[j] == '!' || glob[j] == '^')) ++j;
      if (j < glob.size() && glob[j] == ']') ++j;  // a leading "]" is a member
      while (j < glob.size() && glob[j] != ']') {
        if (glob[j] == '\\') ++j;
        ++j;
      }
      // An escape inside the class moves j by two and can carry it past the end, as with "[a\"
      // where j reaches 4 at size 3; hence ">=" and not "==".
      if (j >= glob.size()) return "has a character class that is never closed";
      i = j;
    }
  }
  return std::nullopt;
}

// Compares whole components between slashes, so "$HOME/../x" is caught while "a..b" passes. After
// the last component start becomes size + 1, which ends the loop.
bool has_parent_component(std::string_view path) {
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    if (path.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

// "$NAME" or "$NAME/..." -> NAME; nothing when the text does not begin with a variable.
std::optional<std::string_view> leading_variable(std::string_view text) {
  if (!text.starts_with('$')) return std::nullopt;
  const std::size_t slash = text.find('/');
  // For "$HOME/x" the slash is at 5, so 4 characters from index 1 give "HOME". A lone "$" gives an
  // empty name, which no table holds.
  return text.substr(1, slash == std::string_view::npos ? std::string_view::npos : slash - 1);
}

}  // namespace

// The comparison is exact, so "home" is not known although "HOME" is.
bool is_folder_variable(std::string_view name) {
  for (auto known : kFolderVariables) {
    if (known == name) return true;
  }
  return false;
}

Problem label_glob_problem(std::string_view pattern) {
  if (pattern.empty()) return "is empty";
  for (const char c : pattern) {
    if (c == '/') return "holds a \"/\"";
    // The ASCII tests ignore the locale and let bytes of multi-byte UTF-8 characters through.
    if (g_ascii_isspace(c) || g_ascii_iscntrl(c)) return "holds white space or a control character";
  }
  return glob_syntax_problem(pattern);
}

Problem path_pattern_problem(std::string_view pattern) {
  const auto variable = leading_variable(pattern);
  if (!variable) return "does not begin with a folder variable such as $HOME";
  if (!is_folder_variable(*variable))
    return "begins with the unknown folder variable $" + std::string(*variable);
  if (has_parent_component(pattern)) return "holds a \"..\" component";
  const std::size_t slash = pattern.find('/');
  // A bare variable such as "$HOME" stands for the folder itself and has no glob to check.
  if (slash == std::string_view::npos) return std::nullopt;
  const auto glob = pattern.substr(slash + 1);
  if (glob.empty()) return "ends in \"/\"";
  return glob_syntax_problem(glob);
}

Problem program_problem(std::string_view program) {
  if (program.empty()) return "is empty";
  if (has_parent_component(program)) return "holds a \"..\" component";
  if (program.starts_with('/')) {
    // Catches "/" alone and paths such as "/usr/bin/".
    if (program.size() == 1 || program.ends_with('/')) return "names a folder, not a program";
    return std::nullopt;
  }
  const auto variable = leading_variable(program);
  bool allowed = false;
  for (auto known : kProgramVariables) allowed = allowed || (variable && *variable == known);
  if (!allowed) {
    return "is neither an absolute path nor below $APPDATA/ or $RESOURCE/ (a PATH lookup or a "
           "working folder would choose the program)";
  }
  const std::size_t slash = program.find('/');
  // Refuses "$APPDATA" and "$APPDATA/" as well as "$APPDATA/tools/"; "$APPDATA/tools/run" passes.
  if (slash == std::string_view::npos || slash + 1 == program.size() || program.ends_with('/')) {
    return "names a folder, not a program";
  }
  return std::nullopt;
}

Problem url_pattern_problem(std::string_view pattern) {
  std::string_view rest;
  if (pattern.starts_with("https://")) {
    rest = pattern.substr(8);
  } else if (pattern.starts_with("http://")) {
    rest = pattern.substr(7);
  } else if (pattern.starts_with("{origin:")) {
    const std::size_t close = pattern.find('}');
    if (close == std::string_view::npos) return "has a placeholder that is never closed";
    // The prefix "{origin:" is 8 characters long, so in "{origin:api.base}/v1" the brace at 16
    // leaves the 8 characters "api.base".
    const auto setting = pattern.substr(8, close - 8);
    if (setting.empty()) return "has a placeholder without a setting name";
    for (const char c : setting) {
      if (!g_ascii_isalnum(c) && c != '_' && c != '.' && c != '-') {
        return "has a placeholder whose setting name holds \"" + std::string(1, c) + "\"";
      }
    }
    const auto tail = pattern.substr(close + 1);
    // Text directly after the placeholder would run on into the resolved host or port: a tail of
    // ".net" would name another host.
    if (!tail.empty() && !tail.starts_with('/')) {
      return "continues the placeholder's origin with something other than a path";
    }
    return std::nullopt;
  } else {
    return "is neither an http(s) address nor begins with an {origin:<setting>} placeholder";
  }
  if (rest.empty() || rest.starts_with('/')) return "has no host";
  return std::nullopt;
}

Problem regex_problem(const std::string& expression) {
  GError* raw_error = nullptr;
  const fw::GRegexPtr regex(g_regex_new(expression.c_str(), static_cast<GRegexCompileFlags>(0),
                                        static_cast<GRegexMatchFlags>(0), &raw_error));
  // Takes over the error after the call has filled it, so it is released on both ways out.
  const fw::GErrorPtr error(raw_error);
  if (regex) return std::nullopt;
  return "does not compile: " + std::string(error ? error->message : "does not compile");
}

Problem command_name_problem(std::string_view name) {
  if (name.empty()) return "is empty";
  for (const char c : name) {
    if (!g_ascii_islower(c) && !g_ascii_isdigit(c) && c != '_') {
      return "holds \"" + std::string(1, c) + "\" (only a-z, 0-9 and \"_\")";
    }
  }
  return std::nullopt;
}

}  // namespace ctxgen::acl
