#pragma once
// Content types of served files: the bytes' signature first, the file name's extension second.
#include <optional>
#include <string_view>

namespace fw {

// The type that a binary signature at the start of `bytes` shows (pictures, fonts, PDF, audio,
// video, WebAssembly, archives); nothing for text or an unknown signature.
std::optional<std::string_view> sniff_content_type(std::string_view bytes);

// The type of the last extension of the path's final segment (case ignored):
// "application/octet-stream" when there is none, "text/html" for one that is not known.
std::string_view content_type_of_extension(std::string_view path);

// The type a served file is answered with: for a path not ending ".svg" the sniffed type when one
// is recognised, else the extension's type. SVG is text and must never be taken for anything else.
std::string_view content_type_for(std::string_view path, std::string_view bytes);

}  // namespace fw
