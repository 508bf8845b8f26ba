#include "fw/glob.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace fw {
namespace {

constexpr std::size_t npos = std::string_view::npos;

unsigned char byte(char c) {
  return static_cast<unsigned char>(c);
}

std::vector<std::string_view> components(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('/', start);
    if (end == npos) end = text.size();
    if (end > start) parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// A hidden component may only be reached by a pattern component that spells its leading dot.
bool begins_with_literal_dot(std::string_view pattern) {
  return pattern.starts_with('.') || pattern.starts_with("\\.");
}

// Matches one character against the class that opens at pattern[open] ('['). Answers the
// position after the closing ']' when `c` is in the class, npos when it is not, and nothing
// when the class is never closed (then the '[' stands for itself).
std::optional<std::size_t> match_class(std::string_view pattern, std::size_t open, char c) {
  std::size_t i = open + 1;
  bool negated = false;
  if (i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^')) {
    negated = true;
    ++i;
  }
  bool found = false;
  bool first = true;  // a ']' right after the opening bracket is a member, not the end
  while (i < pattern.size() && (first || pattern[i] != ']')) {
    first = false;
    auto read_char = [&]() {
      if (pattern[i] == '\\' && i + 1 < pattern.size()) ++i;
      return pattern[i++];
    };
    const char low = read_char();
    char high = low;
    if (i + 1 < pattern.size() && pattern[i] == '-' && pattern[i + 1] != ']') {
      ++i;
      high = read_char();
    }
    if (byte(low) <= byte(c) && byte(c) <= byte(high)) found = true;
  }
  if (i >= pattern.size()) return std::nullopt;
  return found != negated ? i + 1 : npos;
}

// Matches the pattern element at pattern[pos] (anything but '*') against one character.
// Answers the position of the next element, or npos on a mismatch.
std::size_t match_single(std::string_view pattern, std::size_t pos, char c) {
  const char p = pattern[pos];
  if (p == '?') return pos + 1;
  if (p == '[') {
    if (auto next = match_class(pattern, pos, c)) return *next;
  }
  if (p == '\\' && pos + 1 < pattern.size()) return pattern[pos + 1] == c ? pos + 2 : npos;
  return p == c ? pos + 1 : npos;
}

bool match_component(std::string_view pattern, std::string_view name) {
  if (name.starts_with('.') && !begins_with_literal_dot(pattern)) return false;
  // Iterative matching: on a mismatch the latest '*' takes one more character. A later '*'
  // can absorb anything an earlier one could, so one resume point is enough.
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t star_resume = npos;
  std::size_t star_name = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star_resume = ++p;
      star_name = n;
      continue;
    }
    if (p < pattern.size()) {
      const std::size_t next = match_single(pattern, p, name[n]);
      if (next != npos) {
        p = next;
        ++n;
        continue;
      }
    }
    if (star_resume == npos) return false;
    p = star_resume;
    n = ++star_name;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool is_hidden(std::string_view name) {
  return name.starts_with('.');
}

}  // namespace

bool glob_match(std::string_view pattern, std::string_view path) {
  if (pattern.starts_with('/') != path.starts_with('/')) return false;
  const auto pat = components(pattern);
  const auto parts = components(path);

  // The same resume-point scheme one level up, with "**" as the star and whole components as
  // the characters. "**" never takes a hidden component. Pattern components that can match a
  // hidden component match nothing else, so when the latest "**" is stopped by a hidden
  // component no earlier "**" could get past it either, and the match has failed.
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t star_resume = npos;
  std::size_t star_part = 0;
  while (n < parts.size()) {
    if (p < pat.size() && pat[p] == "**") {
      star_resume = ++p;
      star_part = n;
      continue;
    }
    if (p < pat.size() && match_component(pat[p], parts[n])) {
      ++p;
      ++n;
      continue;
    }
    if (star_resume == npos || is_hidden(parts[star_part])) return false;
    p = star_resume;
    n = ++star_part;
  }
  while (p < pat.size() && pat[p] == "**") ++p;
  return p == pat.size();
}

std::string glob_escape(std::string_view literal) {
  std::string out;
  out.reserve(literal.size());
  for (char c : literal) {
    if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

}  // namespace fw
