#pragma once
// The program's icon on every window.
#include <filesystem>
#include <vector>

namespace fw {

// Makes the images (relative paths below `resource`) the icon of every window, present and
// future. An image that cannot be read is logged and left out.
void set_default_window_icons(const std::filesystem::path& resource,
                              const std::vector<std::filesystem::path>& images);

}  // namespace fw
