/*
 * Turns a policy into the header text for one page, working on a copy so the shared policy never
 * collects one page's script hashes. Directives keep their order, as in "default-src 'self';
 * img-src data:".
 */
#include "fw/csp.h"

#include <algorithm>

namespace fw {

std::string render_page_policy(const Csp& policy, std::span<const std::string_view> script_hashes) {
  Csp directives = policy;
  // Only hashes change script-src: a page that has none is sent the policy as configured.
  if (!script_hashes.empty()) {
    auto script = std::ranges::find(directives, std::string_view("script-src"),
                                    [](const CspDirective& d) { return std::string_view(d.name); });
    if (script == directives.end()) {
      directives.push_back({"script-src", {}});
      // push_back may move the storage, so the iterator is taken anew.
      script = directives.end() - 1;
    }
    // A script-src replaces default-src for scripts, so a newly added one holding only hashes
    // would block the page's own script files.
    if (std::ranges::find(script->sources, "'self'") == script->sources.end()) {
      script->sources.emplace_back("'self'");
    }
    script->sources.insert(script->sources.end(), script_hashes.begin(), script_hashes.end());
  }

  std::string out;
  for (const CspDirective& directive : directives) {
    if (!out.empty()) out += "; ";
    out += directive.name;
    for (const std::string& source : directive.sources) {
      out += ' ';
      out += source;
    }
  }
  return out;
}

}  // namespace fw
