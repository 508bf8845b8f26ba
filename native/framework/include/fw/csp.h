#pragma once
// Content-security policy: an ordered list of directives, each with its sources.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

struct CspDirective {
  std::string name;
  std::vector<std::string> sources;
};

using Csp = std::vector<CspDirective>;

// The policy header of one served page: the configured directives in their order; script-src
// (created at the end when missing) first receives "'self'" unless it holds it already, then the
// given script hashes in order. Other directives are sent as configured.
std::string render_page_policy(const Csp& policy, std::span<const std::string_view> script_hashes);

}  // namespace fw
