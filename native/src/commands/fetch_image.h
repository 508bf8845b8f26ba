#pragma once
// Downloads a picture and answers it as a data address.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "commands/net_transfer.h"
#include "fw/result.h"

namespace vantorel {

inline constexpr const char* kImageFetchFailed = "Failed to fetch the image";
inline constexpr const char* kImageReadFailed = "Failed to read image bytes";

// "data:image/png;base64," and the body's bytes in padded standard Base64, whatever the status
// code and whatever the bytes are: the image element decodes them by their content.
fw::Result<std::string> fetch_image_data_url(const std::string& url,
                                             const net::Limits& limits = {});

std::string png_data_url(std::string_view bytes);

}  // namespace vantorel
