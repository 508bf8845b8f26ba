#pragma once
// Unpacks a tool archive into the tool library.
#include <string>

#include "fw/folders.h"
#include "fw/installation_settings.h"
#include "fw/result.h"

namespace vantorel {

// `decompress` {source, dst}: `dst` must be a folder directly inside <app data>/lib (created
// when missing), and the archive at `source` one whose SHA-256 the installation lists for that
// folder's name (commands/archive_digests.h). The unpack replaces the folder whole
// (commands/archive_unpacker.h).
fw::Status decompress(const fw::InstallationSettings& settings, const fw::Folders& folders,
                      const std::string& source, const std::string& dst);

}  // namespace vantorel
