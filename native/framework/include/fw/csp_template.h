#pragma once
// The content-security policy as configured: literal sources plus placeholders for origins that
// belong to the installation, resolved once the installation settings are known.
#include <nlohmann/json.hpp>

#include "fw/csp.h"
#include "fw/installation_settings.h"
#include "fw/result.h"

namespace fw {

// `directives` is a JSON array of {"name": "<directive>", "sources": ["<source>", ...]}, kept in
// order. A source is a literal ("'self'", "blob:", "vtl://localhost", ...) or
// "{origin:<dotted setting path>}", which becomes the origin of that setting's address. A
// placeholder whose setting is absent or not an http(s)/ws(s) address is left out (its service
// is off in this installation) with one warning naming the setting, never its value. A template
// of any other shape is an error.
Result<Csp> resolve_csp(const nlohmann::json& directives, const InstallationSettings& settings);

}  // namespace fw
