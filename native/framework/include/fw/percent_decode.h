#pragma once
#include <string>
#include <string_view>

namespace fw {

// "%XX" becomes its byte; a "%" without two hex digits stays as it is. The result may hold any
// byte, NUL and invalid UTF-8 included: callers decide what they accept.
std::string percent_decode(std::string_view text);

}  // namespace fw
