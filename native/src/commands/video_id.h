#pragma once
// Reads the platform's video id out of the address a user pasted, without any request.
#include <string>
#include <string_view>

#include "fw/result.h"

namespace vantorel {

inline constexpr const char* kNoVideoId = "No video id could be read from the address";

// Accepts a bare id, the "v" query parameter (".../watch?v=ID&t=1") and the paths /embed/ID,
// /shorts/ID, /live/ID and /v/ID. An id is 11 letters, digits, "_" or "-".
fw::Result<std::string> video_id_from(std::string_view text);

}  // namespace vantorel
