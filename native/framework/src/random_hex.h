#pragma once
// Random names and tokens.
#include <cstddef>
#include <string>

namespace fw {

// `bytes` random bytes as lower-case hex. From the system's secure generator; should it fail,
// from GLib's, which still keeps names of one process's own files apart.
std::string random_hex(std::size_t bytes);

}  // namespace fw
