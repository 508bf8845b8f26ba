#pragma once
// The argument rule of a named command: which arguments a page may hand a program, as data.
// A program takes tokens in three kinds: options (a fixed key, with the values that follow it
// or, for a key that ends in "=", the value joined to it), operands (in a fixed order) and the
// fixed tokens the rule itself adds. Every value has a kind: a literal, a text matching a
// regular expression, a path (read, written or both: the caller decides where the window may
// reach), or one fixed program. Anything the rule does not name is refused.
//
// As written in the configuration ("args" of a named command):
//   {
//     "first": ["-dSAFER"],                  tokens the program always gets first
//     "last": ["-x", ".*"],                  ... and last
//     "options": {
//       "-y": true,                          a flag
//       "-crf": {"pattern": "[0-9]{1,2}"},   one value after the key
//       "-sOutputFile=": {"path": "write", "percent": true},   the value joined to the key
//       "-i": {"path": "read", "before": ["-protocol_whitelist", "file"]},
//       "-s": {"values": [{"literal": "format"}, {"pattern": "png|jpe?g"}]},
//       "-Z": {"one_of": [{"literal": "-"}, {"path": "write"}]}
//     },
//     "operands": [{"literal": "convert", "optional": true}, {"path": "read"}, {"path": "write"}],
//     "separator": "--",                     operands only after this token, which must be there
//     "cwd": "write",                        a working folder the page may name, and its access
//     "argument_file": "@"                   how the program names a file it reads arguments from
//   }
// A value: {"literal": text} | {"pattern": regular expression over the whole value} |
// {"path": "read"|"write"|"read-write"} | {"program": "$FOLDER/path" or absolute path} |
// {"one_of": [values]}. Path modifiers: "percent" (the program reads "%" as a template: "%%"
// stands for one "%", any other "%" is refused), "glob" (the program expands wildcards in a file
// name it cannot find), "folder" (an existing folder, not a file), "in_cwd" (a plain name in the
// working folder). An operand may carry "prefix" (text the token begins with, before the value),
// "optional", "repeat" (any number of such tokens; with "optional" none at all) and "before"; an
// option may carry "before". Options may be given any number of times. An option may carry
// "secret" (a password): its token never goes on the program's command line, where every local
// process can read it, but into a private file the program reads its arguments from (the
// rule's "argument_file" prefix followed by the file's path stands in its place).
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "fw/path_grants.h"
#include "fw/result.h"

namespace fw {

struct ValueRule {
  enum class Kind { Literal, Pattern, Path, Program, OneOf };
  Kind kind = Kind::Literal;
  std::string text;  // the literal, the expression, or the program as written
  bool read = false;
  bool write = false;
  bool folder = false;
  bool percent = false;
  bool glob = false;
  bool in_cwd = false;
  std::vector<ValueRule> choices;  // OneOf
};

struct OptionRule {
  std::string key;
  bool joined = false;            // the key ends in "=": its value is the rest of the token
  std::vector<ValueRule> values;  // in order; a joined key has exactly one
  std::vector<std::string> before;
  bool secret = false;
};

struct OperandRule {
  ValueRule value;
  std::string prefix;
  bool optional = false;
  bool repeat = false;  // takes every further token that fits it
  std::vector<std::string> before;
};

struct ToolRule {
  std::vector<std::string> first;
  std::vector<std::string> last;
  std::vector<OptionRule> options;
  std::vector<OperandRule> operands;
  std::string separator;  // empty: none
  std::optional<PathAccess> cwd;
  std::string argument_file;  // empty: the program reads no argument file (no secret options)
};

// Reads a rule in the form above; the failure names the member at fault ("options.-i.path").
Result<ToolRule> parse_tool_rule(const nlohmann::json& rule);

// Whether `pattern` (GRegex syntax) matches the whole of `value`. Compiled once per pattern.
// Fails for an expression that does not compile.
Result<bool> whole_match(const std::string& pattern, std::string_view value);

}  // namespace fw
