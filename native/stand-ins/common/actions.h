#pragma once
// The requests the file-manager menus can hand to the program: the tool ids the program's
// router accepts, and the entries the menus offer, grouped by the kind of file they take.
#include <span>
#include <string_view>

namespace standin {

struct FileKind {
  std::string_view name;   // "image": file names and keys
  std::string_view title;  // "Images": submenu titles
  // Lower-case file name extensions; empty for every kind of file.
  std::span<const std::string_view> extensions;
  // MIME types as the desktop's shared database names them; "all/allfiles" for every file.
  std::span<const std::string_view> mime_types;
};

struct MenuAction {
  std::string_view id;     // the tool id handed over with the request
  std::string_view label;  // what the menu shows
  std::string_view key;    // letters and digits only: names the entry inside desktop files
  const FileKind* kind;
};

// Every id the router takes: the image, video, audio and PDF tools and batch renaming.
bool is_routed_action(std::string_view id);

// The entries the menus offer, in menu order, kinds grouped together.
std::span<const MenuAction> menu_actions();
std::span<const FileKind* const> file_kinds();

}  // namespace standin
