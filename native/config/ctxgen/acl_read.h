#pragma once
// Readers shared by the parsers of the access-control sources. Every failure names the file and
// the key that holds the fault: "capabilities/app.json: permissions[3]: ...".
#include <expected>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "acl_sources.h"

namespace ctxgen::acl {

std::unexpected<std::string> fault(const std::string& file, const std::string& key,
                                   const std::string& problem);
std::string in_quotes(const std::string& text);

// Refuses members other than `known`: a misspelt member would otherwise be ignored silently.
Result<void> only_members(const Json& object, std::initializer_list<std::string_view> known,
                          const std::string& file, const std::string& key);
// A text member; a missing optional one reads as "".
Result<std::string> text_member(const Json& object, const char* name, bool required,
                                const std::string& file, const std::string& key);
Result<std::vector<std::string>> texts_member(const Json& object, const char* name, bool required,
                                              const std::string& file, const std::string& key);

// A path or address pattern, as a text or as {"path": ...} / {"url": ...}, checked for its
// kind; the entry in its object form.
Result<Json> parse_pattern_entry(const Json& value, ScopeKind kind, const std::string& file,
                                 const std::string& key);
// A named command {cmd, args} -> the scope entry {name, cmd, args}: the program at a fixed
// place, every validator compiled, `raw` false unless written true.
Result<Json> parse_named_command(const std::string& name, const Json& body, const std::string& file,
                                 const std::string& key);

}  // namespace ctxgen::acl
