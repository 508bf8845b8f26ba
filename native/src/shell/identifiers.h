#pragma once
// The identifiers a start gives itself: a new session id every start, an installation id once.
#include <array>
#include <cstdint>
#include <string>

#include "fw/result.h"

namespace vantorel {

// A random RFC 4122 version 4 UUID in its 36-character lower-case text form.
// Fails only when the system's random source cannot be read.
fw::Result<std::string> new_session_id();
std::string session_id_from(std::array<std::uint8_t, 16> random);

// 21 characters over "_-0-9a-zA-Z", each the symbol at index (byte AND 63) of a random byte.
fw::Result<std::string> new_installation_id();
std::string installation_id_from(const std::array<std::uint8_t, 21>& random);

}  // namespace vantorel
