#pragma once
// The SHA-256 digests of the tool archives this installation may install: the installation
// setting `libraries.digests`, an object of archive name -> 64 hexadecimal digits. The page's
// tool library checks a download against them before it writes anything, and `decompress`
// unpacks nothing else.
#include <map>
#include <string>
#include <string_view>

#include "fw/installation_settings.h"

namespace vantorel {

inline constexpr std::string_view kArchiveDigestsSetting = "libraries.digests";

// Name -> digest in lower case; entries that are not 64 hexadecimal digits are left out.
std::map<std::string, std::string> archive_digests(const fw::InstallationSettings& settings);

// Lower-case hexadecimal SHA-256 of `bytes`.
std::string sha256_hex(std::string_view bytes);

}  // namespace vantorel
