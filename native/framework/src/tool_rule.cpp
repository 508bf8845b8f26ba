// Reading argument rules. Kept free of everything but JSON and GLib: the configuration
// generator checks the rules with this very code when the program is built.
#include "fw/tool_rule.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <mutex>

namespace fw {
namespace {

using nlohmann::json;

// The place goes in front, so a problem deep inside a rule reads like "args.operands[0].path: not
// a text". The unexpected value converts to whatever Result or Status the caller returns.
std::unexpected<std::string> at(const std::string& where, const std::string& problem) {
  return fail(where + ": " + problem);
}

// Stops at the first member outside `known`, so a misspelt name is an error instead of a rule that
// silently does not apply. Both callers have checked that `object` is an object.
Status only(const json& object, std::initializer_list<std::string_view> known,
            const std::string& where) {
  for (const auto& [name, value] : object.items()) {
    bool found = false;
    for (const auto k : known) found = found || k == name;
    if (!found) return at(where + "." + name, "unknown member");
  }
  return {};
}

// A missing member gives an empty list, the same as `[]`. A single item that is not a string fails
// the whole list.
Result<std::vector<std::string>> texts(const json& object, const char* name,
                                       const std::string& where) {
  std::vector<std::string> out;
  const auto found = object.find(name);
  if (found == object.end()) return out;
  if (!found->is_array()) return at(where + "." + name, "not a list of texts");
  for (const auto& item : *found) {
    if (!item.is_string()) return at(where + "." + name, "not a list of texts");
    out.push_back(item.get<std::string>());
  }
  return out;
}

// A missing member means false. Nothing is converted: null, 0 and "true" are errors.
Result<bool> flag(const json& object, const char* name, const std::string& where) {
  const auto found = object.find(name);
  if (found == object.end()) return false;
  if (!found->is_boolean()) return at(where + "." + name, "not true or false");
  return found->get<bool>();
}

// The members a value of each kind may carry besides its kind.
constexpr std::array<std::string_view, 9> kValueMembers = {
    "literal", "pattern", "path", "program", "one_of", "folder", "percent", "glob", "in_cwd"};

// The kind of a value follows from which one of five members it has; `kinds` counts them. `extra`
// names members that the caller reads itself from the same object, such as "before", so that they
// are not refused here as unknown.
Result<ValueRule> parse_value(const json& spec, const std::string& where,
                              std::initializer_list<std::string_view> extra) {
  if (!spec.is_object()) return at(where, "not an object");
  std::vector<std::string_view> known(kValueMembers.begin(), kValueMembers.end());
  known.insert(known.end(), extra.begin(), extra.end());
  for (const auto& [name, value] : spec.items()) {
    if (std::find(known.begin(), known.end(), name) == known.end()) {
      return at(where + "." + name, "unknown member");
    }
  }
  ValueRule value;
  int kinds = 0;
  // Also counts the kind, so it runs once for each kind member present. It is called only after
  // contains(), because at() throws for a missing member.
  const auto text_of = [&](const char* member) -> Result<std::string> {
    const auto& found = spec.at(member);
    if (!found.is_string()) return at(where + "." + member, "not a text");
    ++kinds;
    return found.get<std::string>();
  };
  // The kinds are tested one after another without `else`, so that two of them are noticed:
  // {"literal": "a", "pattern": "b"} passes through both blocks and leaves `kinds` at 2, and
  // {"folder": true} leaves it at 0. Both are refused below, so a kind overwritten on the way does
  // no harm.
  if (spec.contains("literal")) {
    value.kind = ValueRule::Kind::Literal;
    value.text = FW_TRY(text_of("literal"));
  }
  if (spec.contains("pattern")) {
    value.kind = ValueRule::Kind::Pattern;
    value.text = FW_TRY(text_of("pattern"));
    // Only whether the pattern compiles counts here: `compiled` is a Result, and the match answer
    // inside it is dropped. A pattern that compiles stays in the cache of whole_match for later
    // checks.
    if (auto compiled = whole_match(value.text, ""); !compiled) {
      return at(where + ".pattern", "does not compile: " + compiled.error());
    }
  }
  if (spec.contains("path")) {
    value.kind = ValueRule::Kind::Path;
    const auto access = FW_TRY(text_of("path"));
    // "read-write" sets both flags. Any other word sets neither, which is how an unknown access is
    // detected.
    value.read = access == "read" || access == "read-write";
    value.write = access == "write" || access == "read-write";
    if (!value.read && !value.write) {
      return at(where + ".path", "neither \"read\", \"write\" nor \"read-write\"");
    }
  }
  if (spec.contains("program")) {
    value.kind = ValueRule::Kind::Program;
    value.text = FW_TRY(text_of("program"));
    // Only the first character is looked at; whether the program exists is not checked here.
    if (!value.text.starts_with('/') && !value.text.starts_with('$')) {
      return at(where + ".program", "neither an absolute path nor one below a folder variable");
    }
  }
  if (spec.contains("one_of")) {
    value.kind = ValueRule::Kind::OneOf;
    ++kinds;
    const auto& list = spec.at("one_of");
    if (!list.is_array() || list.empty()) return at(where + ".one_of", "not a list of values");
    // Choices are full values and may themselves be "one_of", but they get no extra members:
    // "before" or "optional" inside a choice is unknown. Path flags go into the path choice, as in
    // {"one_of": [{"path": "read", "folder": true}]}, since on the outer object they would meet
    // the kind OneOf and be refused below.
    for (std::size_t i = 0; i < list.size(); ++i) {
      value.choices.push_back(
          FW_TRY(parse_value(list[i], where + ".one_of[" + std::to_string(i) + "]", {})));
    }
  }
  if (kinds != 1) {
    return at(where,
              "needs exactly one of \"literal\", \"pattern\", \"path\", \"program\", \"one_of\"");
  }
  value.folder = FW_TRY(flag(spec, "folder", where));
  value.percent = FW_TRY(flag(spec, "percent", where));
  value.glob = FW_TRY(flag(spec, "glob", where));
  value.in_cwd = FW_TRY(flag(spec, "in_cwd", where));
  // Checked by value, not by presence: "glob": false is accepted beside a literal.
  if ((value.folder || value.percent || value.glob || value.in_cwd) &&
      value.kind != ValueRule::Kind::Path) {
    return at(where, "\"folder\", \"percent\", \"glob\" and \"in_cwd\" belong to paths");
  }
  return value;
}

// An option has three shapes: `true` for a key that stands alone, an object that is itself the
// single value, and an object with a "values" list. A key ending in "=", such as "--out=", is
// joined to its value and therefore needs exactly one.
Result<OptionRule> parse_option(const std::string& key, const json& spec,
                                const std::string& where) {
  if (key.empty() || key == "=") return at(where, "not a usable option key");
  OptionRule option{key, key.ends_with('='), {}, {}};
  if (spec.is_boolean()) {
    if (!spec.get<bool>()) return at(where, "false is no option: leave the key out");
    if (option.joined) return at(where, "a key ending in \"=\" needs its value");
    return option;
  }
  if (!spec.is_object()) return at(where, "neither true nor an object");
  // These two belong to the option in both object shapes, so they are read before the shapes part.
  option.before = FW_TRY(texts(spec, "before", where));
  option.secret = FW_TRY(flag(spec, "secret", where));
  if (const auto list = spec.find("values"); list != spec.end()) {
    // Beside a list, the members of a single value have no meaning, so {"values": [...], "path":
    // "read"} is refused. In the other shape parse_value does this check, with "before" and
    // "secret" as its extras.
    FW_TRY(only(spec, {"values", "before", "secret"}, where));
    if (!list->is_array() || list->empty()) return at(where + ".values", "not a list of values");
    for (std::size_t i = 0; i < list->size(); ++i) {
      option.values.push_back(
          FW_TRY(parse_value((*list)[i], where + ".values[" + std::to_string(i) + "]", {})));
    }
  } else {
    option.values.push_back(FW_TRY(parse_value(spec, where, {"before", "secret"})));
  }
  if (option.joined && option.values.size() != 1) {
    return at(where, "a key ending in \"=\" takes exactly one value");
  }
  return option;
}

}  // namespace

// The error side means that the pattern does not compile; a value that does not match is a plain
// false.
Result<bool> whole_match(const std::string& pattern, std::string_view value) {
  // Compiled patterns come from the configuration, a fixed set: each is kept for good.
  // Never destroyed: a tool may still be checked while the program's statics go.
  static auto* const mutex = new std::mutex;
  static auto* const compiled = new std::map<std::string, GRegex*, std::less<>>;
  GRegex* regex = nullptr;
  {
    // One lock spans the search and the insertion, so two threads cannot both compile the same
    // pattern. The match itself runs after the lock is released: entries are never removed, and a
    // compiled GRegex may be used by several threads at once.
    const std::scoped_lock lock(*mutex);
    if (auto found = compiled->find(pattern); found != compiled->end()) {
      regex = found->second;
    } else {
      // Anchored at both ends of the value: "$" alone would also accept a value that only ends
      // in a line feed after the matching part.
      const std::string source = "\\A(?:" + pattern + ")\\z";
      GError* error = nullptr;
      regex =
          g_regex_new(source.c_str(), G_REGEX_OPTIMIZE, static_cast<GRegexMatchFlags>(0), &error);
      // A failure is not cached, so the same bad pattern is compiled and reported again on the
      // next call. The message is copied before the error that holds it is freed.
      if (regex == nullptr) {
        std::string message = error ? error->message : "invalid expression";
        if (error) g_error_free(error);
        return fail(message);
      }
      compiled->emplace(pattern, regex);
    }
  }
  // GRegex reads UTF-8: a value that is not UTF-8 matches nothing.
  if (!g_utf8_validate_len(value.data(), value.size(), nullptr)) return false;
  // The length is passed because a string_view need not end in a zero byte. No error is asked for,
  // so a match that GRegex gives up on counts as no match.
  return g_regex_match_full(regex, value.data(), static_cast<gssize>(value.size()), 0,
                            static_cast<GRegexMatchFlags>(0), nullptr, nullptr) != FALSE;
}

// Reads member by member and returns the first problem found, never a half-filled rule. Conditions
// between members are checked at the end, once everything they compare has been read.
Result<ToolRule> parse_tool_rule(const json& spec) {
  const std::string where = "args";
  if (!spec.is_object()) return at(where, "not an object");
  FW_TRY(only(spec, {"first", "last", "options", "operands", "separator", "cwd", "argument_file"},
              where));
  ToolRule rule;
  rule.first = FW_TRY(texts(spec, "first", where));
  rule.last = FW_TRY(texts(spec, "last", where));
  if (const auto options = spec.find("options"); options != spec.end()) {
    if (!options->is_object()) return at(where + ".options", "not an object");
    // nlohmann::json sorts object members by key, so `rule.options` is in key order, not in the
    // order written. The operands below are an array and keep theirs.
    for (const auto& [key, body] : options->items()) {
      rule.options.push_back(FW_TRY(parse_option(key, body, where + ".options." + key)));
    }
  }
  if (const auto operands = spec.find("operands"); operands != spec.end()) {
    if (!operands->is_array()) return at(where + ".operands", "not a list");
    for (std::size_t i = 0; i < operands->size(); ++i) {
      const std::string here = where + ".operands[" + std::to_string(i) + "]";
      const auto& body = (*operands)[i];
      OperandRule operand;
      // Comes first because it also proves that `body` is an object, which the lookups below rely
      // on. The four extras are the members read there.
      operand.value = FW_TRY(parse_value(body, here, {"prefix", "optional", "repeat", "before"}));
      if (const auto prefix = body.find("prefix"); prefix != body.end()) {
        if (!prefix->is_string()) return at(here + ".prefix", "not a text");
        operand.prefix = prefix->get<std::string>();
      }
      operand.optional = FW_TRY(flag(body, "optional", here));
      operand.repeat = FW_TRY(flag(body, "repeat", here));
      operand.before = FW_TRY(texts(body, "before", here));
      rule.operands.push_back(std::move(operand));
    }
  }
  if (const auto separator = spec.find("separator"); separator != spec.end()) {
    if (!separator->is_string() || separator->get<std::string>().empty()) {
      return at(where + ".separator", "not a text");
    }
    rule.separator = separator->get<std::string>();
  }
  if (const auto cwd = spec.find("cwd"); cwd != spec.end()) {
    // A `cwd` that is not a string ends in the same error as an unknown word. "read-write", which
    // a path value may have, is refused here.
    const std::string access = cwd->is_string() ? cwd->get<std::string>() : std::string();
    if (access == "read") {
      rule.cwd = PathAccess::Read;
    } else if (access == "write") {
      rule.cwd = PathAccess::Write;
    } else {
      return at(where + ".cwd", "neither \"read\" nor \"write\"");
    }
  }
  if (const auto file = spec.find("argument_file"); file != spec.end()) {
    // Refusing an empty text keeps an empty `argument_file` free to mean that none was given,
    // which the check of secret options relies on.
    if (!file->is_string() || file->get<std::string>().empty()) {
      return at(where + ".argument_file", "not a text");
    }
    rule.argument_file = file->get<std::string>();
  }
  // Has to wait until here: "argument_file" is read after the options that depend on it.
  for (const auto& option : rule.options) {
    if (option.secret && rule.argument_file.empty()) {
      return at(where + ".options." + option.key, "a secret option needs \"argument_file\"");
    }
    if (option.secret && !option.before.empty()) {
      return at(where + ".options." + option.key, "a secret option takes no \"before\"");
    }
  }
  for (const auto& operand : rule.operands) {
    if (operand.value.in_cwd && !rule.cwd) {
      return at(where + ".operands", "a name in the working folder needs \"cwd\"");
    }
  }
  for (const auto& option : rule.options) {
    for (const auto& value : option.values) {
      if (value.in_cwd && !rule.cwd) {
        return at(where + ".options." + option.key, "a name in the working folder needs \"cwd\"");
      }
    }
  }
  return rule;
}

}  // namespace fw
