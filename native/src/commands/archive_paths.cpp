/*
 * Judges entry names and link targets purely as text, without touching the disk. Both checks split
 * at "/" through one helper, so they agree on what a component is.
 */
#include "commands/archive_paths.h"

#include "fw/utf8.h"

namespace vantorel::unpack {
namespace {

template <class Visit>
void for_each_component(std::string_view text, Visit visit) {
  std::size_t start = 0;
  // With <=, the empty piece after a final slash is visited too: "a//b/" gives "a", "", "b", "".
  // Visitors must therefore cope with empty pieces.
  while (start <= text.size()) {
    auto end = text.find('/', start);
    if (end == std::string_view::npos) end = text.size();
    visit(text.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace

fw::Result<std::vector<std::string>> entry_components(std::string_view name) {
  if (name.size() > kMaxEntryName) {
    return fw::fail("the name is longer than " + std::to_string(kMaxEntryName) + " bytes");
  }
  if (name.starts_with('/')) return fw::fail("the name is an absolute path");
  std::vector<std::string> components;
  bool climbs = false;
  for_each_component(name, [&](std::string_view part) {
    if (part == "..") climbs = true;
    if (!part.empty() && part != "." && part != "..") components.emplace_back(part);
  });
  // Refuses ".." wherever it stands, so "a/../b" fails although it would end inside.
  if (climbs) return fw::fail("the name climbs out of the destination with \"..\"");
  return components;
}

bool link_target_inside(const std::vector<std::string>& folder, std::string_view target) {
  if (target.empty() || target.starts_with('/')) return false;
  // Counts levels below the destination. From folder {"bin"}, "../lib/x" goes 1, 0, 1, 2 and stays
  // inside; "../../x" needs a step up at 0 and is outside, whatever follows.
  std::size_t depth = folder.size();
  bool inside = true;
  for_each_component(target, [&](std::string_view part) {
    if (!inside || part.empty() || part == ".") return;
    if (part == "..") {
      if (depth == 0) {
        inside = false;
      } else {
        --depth;
      }
    } else {
      ++depth;
    }
  });
  return inside;
}

std::string join(const std::vector<std::string>& components, std::size_t count) {
  std::string path;
  for (std::size_t i = 0; i < count && i < components.size(); ++i) {
    if (i > 0) path += '/';
    path += components[i];
  }
  return path;
}

std::string printable_name(std::string_view name) {
  constexpr std::size_t kShown = 200;
  const bool cut = name.size() > kShown;
  std::string text = fw::decode_lossy_utf8(name.substr(0, kShown));
  for (char& c : text) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8
    // letters would turn into "?".
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  if (cut) text += "...";
  return text;
}

}  // namespace vantorel::unpack
