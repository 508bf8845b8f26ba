/*
 * Checks the glob that a file extension is turned into, both as text and by what GTK makes of it.
 * Names that must be shown or hidden run through a real GtkFileFilter, so a pattern that looks
 * right but matches wrongly fails too.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "fw/gobject.h"
#include "fw/plugins/dialog_plugin.h"

namespace {

// Asks the chooser's own filter whether it shows a file of that name.
bool shown(const std::string& pattern, const std::string& name) {
  // A new filter is floating: sinking it makes the reference ours to drop.
  const auto filter = fw::adopt(GTK_FILE_FILTER(g_object_ref_sink(gtk_file_filter_new())));
  gtk_file_filter_add_pattern(filter.get(), pattern.c_str());
  GtkFileFilterInfo info{};
  info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
  info.display_name = name.c_str();
  return gtk_file_filter_filter(filter.get(), &info);
}

TEST(DialogFilter, ExtensionsMatchInAnyLetterCaseAndNothingElse) {
  struct Case {
    std::string extension;
    std::string pattern;
    std::vector<std::string> shown;
    std::vector<std::string> hidden;
  };
  // Letters become two-letter classes while digits and dots stay, so "mp4" gives "*.[mM][pP]4". A
  // lone "*" stays a match-all, but inside a longer extension "*" and "?" are escaped: "a*b" must
  // not show "x.axxb".
  const std::vector<Case> cases = {
      {"png", "*.[pP][nN][gG]", {"a.png", "A.PNG", "x.y.Png"}, {"a.png.txt", "apng", "a.jpg"}},
      {"tar.gz", "*.[tT][aA][rR].[gG][zZ]", {"a.tar.gz", "b.TAR.GZ"}, {"a.gz", "a.tar"}},
      {"mp4", "*.[mM][pP]4", {"clip.MP4"}, {"clip.mp3"}},
      {"*", "*", {"a.png", "noext"}, {}},
      {"a*b", "*.[aA]\\*[bB]", {"x.a*b", "x.A*B"}, {"x.axxb"}},
      {"c?", "*.[cC]\\?", {"x.c?"}, {"x.cc"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fw::extension_pattern(c.extension), c.pattern) << c.extension;
    for (const auto& name : c.shown)
      EXPECT_TRUE(shown(c.pattern, name)) << c.pattern << " " << name;
    for (const auto& name : c.hidden)
      EXPECT_FALSE(shown(c.pattern, name)) << c.pattern << " " << name;
  }
}

}  // namespace
