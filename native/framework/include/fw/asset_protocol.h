#pragma once
// The asset protocol: pages show local files (image and video previews) through a URI scheme
// of their own, "<scheme>://localhost/<percent-encoded absolute path>". Only files inside the
// protocol's path scope are served; byte ranges are served so video elements can seek.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "fw/http_response.h"
#include "fw/path_scope.h"
#include "fw/percent_decode.h"

namespace fw {

// The largest body sent for a range without an end ("bytes=a-"). The real end goes out in
// Content-Range and the media element asks again for the rest.
inline constexpr std::size_t kAssetRangeChunk = 8 * 1024 * 1024;
// Bodies up to this size are read at once; larger ones are streamed from the open file.
inline constexpr std::size_t kAssetMemoryBody = kAssetRangeChunk;

// Answers one request. `request_path` is the path part of the request address, still
// percent-encoded ("/home/u/a%20b.png"); `range_header` is the request's Range value, if any.
//   403: the path holds ".." or lies outside the scope (both logged at error level);
//   404: no readable regular file there;
//   200: the whole file;  206: the requested byte range;
//   416: a range that lies wholly past the end of the file.
// Every answer carries "Accept-Ranges: bytes" and no Access-Control-Allow-Origin: a remote
// frame must not read local files.
HttpResponse serve_local_file(const PathScope& scope, std::string_view request_path,
                              std::optional<std::string_view> range_header);

// The Content-Type for a file name, from its extension; "application/octet-stream" when the
// type is not known.
std::string local_file_content_type(std::string_view file_name);

}  // namespace fw
