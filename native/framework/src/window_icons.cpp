/*
 * Loads each image in turn, skips those that fail, and hands the rest to GTK in one list; when
 * none loads, the call returns early and the previous default icons stay.
 */
#include "window_icons.h"

#include <fmt/format.h>
#include <gtk/gtk.h>

#include "fw/gobject.h"
#include "fw/log.h"

namespace fw {

void set_default_window_icons(const std::filesystem::path& resource,
                              const std::vector<std::filesystem::path>& images) {
  std::vector<GObjectPtr<GdkPixbuf>> loaded;
  for (const auto& image : images) {
    const auto path = image.is_relative() ? resource / image : image;
    GError* raw = nullptr;
    auto pixbuf = adopt(gdk_pixbuf_new_from_file(path.c_str(), &raw));
    GErrorPtr error(raw);
    if (!pixbuf) {
      log::warn("fw::window", fmt::format("window icon {}: {}", path.string(),
                                          error ? error->message : "cannot be read"));
      continue;
    }
    loaded.push_back(std::move(pixbuf));
  }
  if (loaded.empty()) return;
  GList* list = nullptr;
  // The list keeps the order of `images` and only borrows the pixbufs: `loaded` has to outlive the
  // call below.
  for (const auto& pixbuf : loaded) list = g_list_append(list, pixbuf.get());
  // GTK takes references of its own.
  gtk_window_set_default_icon_list(list);
  g_list_free(list);
}

}  // namespace fw
