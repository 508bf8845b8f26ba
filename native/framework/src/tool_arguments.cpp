/*
 * Checks the arguments meant for a tool program against that tool's rule and builds the list to
 * run it with. One pass over the tokens takes each as the separator, an option or an operand, and
 * `checked` then tests the values, handing paths and programs on to be resolved. Resolved paths go
 * into the list in place of the given spelling. Secrets are collected apart from the other
 * arguments, and a refusal names the index of the argument at fault. The working folder has a
 * check of its own with the same context.
 */
#include "fw/tool_arguments.h"

#include <dirent.h>
#include <fmt/format.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <memory>

namespace fw {
namespace {

namespace fs = std::filesystem;

// "%%" is one "%"; any other "%" would be a template the program expands.
std::optional<std::string> without_doubled_percent(std::string_view text) {
  // "50%%" becomes "50%", while "%d" or a single "%" at the end gives nothing.
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
    } else if (i + 1 < text.size() && text[i + 1] == '%') {
      out.push_back('%');
      ++i;
    } else {
      return std::nullopt;
    }
  }
  return out;
}

// Reverses `without_doubled_percent`: "50%" becomes "50%%", which the program reads as one "%"
// again.
std::string doubled_percent(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    out.push_back(c);
    if (c == '%') out.push_back('%');
  }
  return out;
}

// A file name alone, which the program cannot read as an option either.
bool plain_name(std::string_view text) {
  // A NUL is refused because C calls would end the name there and act on a shorter one than was
  // checked.
  return !text.empty() && text != "." && text != ".." && !text.starts_with('-') &&
         text.find('/') == std::string_view::npos && text.find('\0') == std::string_view::npos;
}

// A program that expands wildcards in a file name it cannot find would reach a hidden file
// beside the named one if the named one went away after the check: such a name may match no
// hidden entry of its folder, and braces (alternatives) are refused outright.
bool wildcards_stay_visible(const fs::path& real) {
  const std::string name = real.filename();
  if (name.find_first_of("*?[]{}") == std::string::npos) return true;
  if (name.find_first_of("{}") != std::string::npos) return false;
  std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(real.parent_path().c_str()), ::closedir);
  // A folder that cannot be listed cannot be ruled out, so the name is refused.
  if (!folder) return false;
  while (const auto* entry = ::readdir(folder.get())) {
    // Without FNM_PERIOD a wildcard also matches a leading dot: "?env" matches ".env" and is
    // refused, while "a*.png" cannot match a hidden entry.
    if (entry->d_name[0] == '.' && ::fnmatch(name.c_str(), entry->d_name, 0) == 0) return false;
  }
  return true;
}

class Checker {
 public:
  // Keeps references, so the rule and the context must outlive the checker.
  Checker(const ToolRule& rule, const ToolArgumentContext& context)
      : rule_(rule), context_(context) {}

  Result<CheckedArguments> run(const std::vector<std::string>& values) {
    CheckedArguments checked_arguments;
    checked_arguments.argument_file = rule_.argument_file;
    std::vector<std::string>& out = checked_arguments.args;
    out = rule_.first;
    bool after_separator = false;
    // Index of the operand the next free token is tried against; it only moves forward, so
    // operands must come in the rule's order.
    std::size_t slot = 0;
    bool repeating = false;  // the operand at `slot` has taken a token and may take more
    for (std::size_t i = 0; i < values.size(); ++i) {
      const std::string& token = values[i];
      // Only the first separator is special. After it options are no longer looked up, and a
      // second one is treated as an operand.
      if (!after_separator && !rule_.separator.empty() && token == rule_.separator) {
        after_separator = true;
        out.push_back(token);
        continue;
      }
      if (const auto* option = after_separator ? nullptr : find_option(token)) {
        // A secret's tokens go to the argument file, which takes the place of the first one.
        if (option->secret && checked_arguments.secrets.empty()) {
          // Position in `out`, counting the rule's leading tokens: with two of those and one
          // option with its value before the secret, it is 4. Later secrets leave it unchanged.
          checked_arguments.secrets_at = out.size();
        }
        auto& into = option->secret ? checked_arguments.secrets : out;
        into.insert(into.end(), option->before.begin(), option->before.end());
        if (option->joined) {
          const auto value = std::string_view(token).substr(option->key.size());
          // A joined option carries its value in the same token, so with key "--size=" the token
          // "--size=10" has "10" checked and the key put back in front.
          into.push_back(option->key + FW_TRY(checked(option->values.front(), value, i)));
          continue;
        }
        into.push_back(token);
        for (const auto& value : option->values) {
          // Each value takes the next token, even one that looks like an option. When the tokens
          // run out, the index refused is one past the last.
          if (++i >= values.size()) return refuse(i, "is missing");
          into.push_back(FW_TRY(checked(value, values[i], i)));
        }
        continue;
      }
      // When the rule has a separator, operands are accepted only after it.
      if (!rule_.separator.empty() && !after_separator) return refuse(i, "is not one it takes");
      // A repeated operand that has had its token gives way to the next one when this token
      // does not fit it.
      if (repeating && !fits(rule_.operands[slot], token)) {
        repeating = false;
        ++slot;
      }
      // Optional operands that cannot take the token are passed over. A required one stops the
      // search, so its own check then refuses the token.
      while (!repeating && slot < rule_.operands.size() && rule_.operands[slot].optional &&
             !fits(rule_.operands[slot], token)) {
        ++slot;
      }
      if (slot >= rule_.operands.size()) return refuse(i, "is not one it takes");
      const auto& operand = rule_.operands[slot];
      repeating = operand.repeat;
      if (!repeating) ++slot;
      // An option the rule does not name reads as one, whatever the operand would have been.
      if (!token.starts_with(operand.prefix) || (token.starts_with('-') && !fits(operand, token))) {
        return refuse(i, "is not one it takes");
      }
      // A repeated operand gets its `before` tokens again for each token it takes.
      out.insert(out.end(), operand.before.begin(), operand.before.end());
      const auto value = std::string_view(token).substr(operand.prefix.size());
      out.push_back(operand.prefix + FW_TRY(checked(operand.value, value, i)));
    }
    // A repeated operand still open has had at least one token, so the search for missing ones
    // starts after it. Every operand left over must be optional.
    for (slot += repeating ? 1 : 0; slot < rule_.operands.size(); ++slot) {
      if (!rule_.operands[slot].optional) return refuse(values.size(), "is missing");
    }
    out.insert(out.end(), rule_.last.begin(), rule_.last.end());
    return checked_arguments;
  }

  // `index` counts from zero in the given values, not in the list being built.
  std::unexpected<std::string> refuse(std::size_t index, std::string_view why) const {
    return fail(fmt::format("argument {} of `{}` {}", index, context_.name, why));
  }

  Result<std::string> checked(const ValueRule& value, std::string_view token,
                              std::size_t index) const {
    switch (value.kind) {
      case ValueRule::Kind::Literal:
        if (token != value.text) return refuse(index, "is not one it takes");
        return std::string(token);
      case ValueRule::Kind::Pattern: {
        auto matched = whole_match(value.text, token);
        // A pattern that does not compile is an error in the rule and gets its own message;
        // `fits_value` just treats it as no match.
        if (!matched) return refuse(index, "has a rule that does not compile");
        if (!*matched) return refuse(index, "does not match its rule");
        return std::string(token);
      }
      case ValueRule::Kind::Program:
        return program(value, token, index);
      case ValueRule::Kind::OneOf:
        for (const auto& choice : value.choices) {
          // The first choice the token could be decides. If its full check then refuses, later
          // choices are not tried, so their order in the rule matters.
          if (fits_value(choice, token)) return checked(choice, token, index);
        }
        return refuse(index, "is not one it takes");
      case ValueRule::Kind::Path:
        return path(value, token, index);
    }
    return refuse(index, "is not one it takes");
  }

 private:
  const OptionRule* find_option(std::string_view token) const {
    const OptionRule* found = nullptr;
    for (const auto& option : rule_.options) {
      // An exact match wins at once over any joined option.
      if (!option.joined && token == option.key) return &option;
      // Among joined options the longest key wins: with "-o" and "-out=", the token "-out=x"
      // belongs to the second, whatever their order.
      if (option.joined && token.starts_with(option.key) &&
          (found == nullptr || option.key.size() > found->key.size())) {
        found = &option;
      }
    }
    return found;
  }

  // Whether the token could be this value at all: an optional operand it cannot be is skipped.
  bool fits_value(const ValueRule& value, std::string_view token) const {
    switch (value.kind) {
      case ValueRule::Kind::Literal:
        return token == value.text;
      case ValueRule::Kind::Pattern: {
        auto matched = whole_match(value.text, token);
        return matched && *matched;
      }
      case ValueRule::Kind::Program:
        // Looks at the shape alone; whether it is the right program is settled in `program()`.
        // Paths are handled the same way below, so this test never touches the disk.
        return token.starts_with('/');
      case ValueRule::Kind::OneOf:
        for (const auto& choice : value.choices) {
          if (fits_value(choice, token)) return true;
        }
        return false;
      case ValueRule::Kind::Path:
        return value.in_cwd ? plain_name(token) : token.starts_with('/');
    }
    return false;
  }

  bool fits(const OperandRule& operand, std::string_view token) const {
    // The prefix is tested first because `substr` throws when the token is shorter than it.
    return token.starts_with(operand.prefix) &&
           fits_value(operand.value, token.substr(operand.prefix.size()));
  }

  Result<std::string> program(const ValueRule& value, std::string_view token,
                              std::size_t index) const {
    // A context without a program lookup, or one that does not know the name, leads to a refusal.
    const auto expected = context_.program ? context_.program(value.text) : std::nullopt;
    if (!expected || !token.starts_with('/')) return refuse(index, "is not the program it takes");
    auto want = resolve_existing_prefix(*expected);
    auto got = resolve_existing_prefix(fs::path(std::string(token)));
    // Both sides are resolved before comparing, so two spellings of one location are equal. A side
    // that cannot be resolved is refused.
    if (!want || !got || *want != *got) return refuse(index, "is not the program it takes");
    return want->native();
  }

  Result<std::string> path(const ValueRule& value, std::string_view token,
                           std::size_t index) const {
    std::string text(token);
    if (value.percent) {
      // The checks below must see the name the program will really use: "/a/50%%.png" is checked
      // as "/a/50%.png".
      auto plain = without_doubled_percent(text);
      if (!plain) return refuse(index, "holds a template");
      text = std::move(*plain);
    }
    fs::path given;
    if (value.in_cwd) {
      // Tested again after the percent signs are undone, and a name alone is meaningless without a
      // working folder.
      if (!plain_name(text) || !context_.cwd) return refuse(index, "is not a plain file name");
      given = *context_.cwd / text;
    } else {
      if (!text.starts_with('/')) return refuse(index, "is not an absolute path");
      given = text;
    }
    std::optional<fs::path> real;
    for (const auto access : {PathAccess::Read, PathAccess::Write}) {
      // Only the kinds of access the rule asks for are decided, and a rule that asks for both
      // needs both granted.
      if ((access == PathAccess::Read ? value.read : value.write) == false) continue;
      if (!context_.decide) return refuse(index, "names a place the window may not reach");
      auto decided = context_.decide(given, access);
      if (!decided) {
        return refuse(index, access == PathAccess::Read ? "names a place the window may not read"
                                                        : "names a place the window may not write");
      }
      // From here on the path that `decide` returned stands in for the given one, in the file
      // checks and in the result.
      real = std::move(*decided);
    }
    struct stat info {};
    // `stat` follows links, so the kind tested is that of the link's target.
    const bool present = ::stat(real->c_str(), &info) == 0;
    const bool right_kind = value.folder ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode);
    // A file to be read must exist with the right kind. One only to be written may be absent, but
    // something of the wrong kind in its place is refused below.
    if (value.read && (!present || !right_kind)) {
      return refuse(index, value.folder ? "names no existing folder" : "names no existing file");
    }
    if (present && !right_kind) {
      return refuse(index, value.folder ? "names something that is not a folder"
                                        : "names something that is not a file");
    }
    if (value.glob && !wildcards_stay_visible(*real)) {
      return refuse(index, "has wildcards that reach a hidden file");
    }
    // Doubles the percent signs again, since the program will undo them itself.
    return value.percent ? doubled_percent(real->native()) : real->native();
  }

  const ToolRule& rule_;
  const ToolArgumentContext& context_;
};

}  // namespace

Result<CheckedArguments> check_tool_arguments(const ToolRule& rule,
                                              const std::vector<std::string>& values,
                                              const ToolArgumentContext& context) {
  return Checker(rule, context).run(values);
}

Result<fs::path> check_tool_cwd(const ToolRule& rule, const std::string& given,
                                const ToolArgumentContext& context) {
  // One message serves for every refusal here, so the caller does not learn which check failed.
  const auto refused = fail(fmt::format("the working folder of `{}` is not allowed", context.name));
  // The rule must name an access for the working folder; without one no folder is accepted.
  if (!rule.cwd || !given.starts_with('/') || !context.decide) return refused;
  auto real = context.decide(fs::path(given), *rule.cwd);
  if (!real) return refused;
  struct stat info {};
  if (::stat(real->c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return refused;
  // Gives the decided path, which is the one just confirmed to be an existing folder, rather than
  // the given text.
  return *real;
}

}  // namespace fw
