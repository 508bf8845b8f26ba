#pragma once
// The binary path of the bridge: a page call whose bytes travel raw instead of inside JSON (a
// whole file to write, or a file read back). The page POSTs to its own origin at
// "/__fw/call/<percent-encoded command>?<percent-encoded JSON arguments>" with the bytes as the
// request body and its window's bridge token in a header; the answer is the call's JSON
// envelope ({"ok": value} or {"err": text}), or the raw bytes (application/octet-stream).
// The call then runs exactly as a call of the JSON bridge: same gate, same window, same rows.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "fw/result.h"

namespace fw {

inline constexpr std::string_view kBinaryCallPath = "/__fw/call/";
inline constexpr const char* kBinaryCallTokenHeader = "X-FW-Token";

struct BinaryCallTarget {
  std::string command;
  nlohmann::json args = nlohmann::json::object();
};

// The command and arguments of a request path (the part of the address after the origin,
// beginning with kBinaryCallPath). No query means no arguments. Fails on anything else: an
// empty command, or arguments that are not a JSON object.
Result<BinaryCallTarget> read_binary_call(std::string_view path);

// Whether a request may run a call at all: a POST, carrying the bridge token of the window
// whose view sent it, while that window shows one of our own documents.
bool admits_binary_call(std::string_view method, const char* token, std::string_view window_token,
                        std::string_view document_uri, std::string_view page_origin);

}  // namespace fw
