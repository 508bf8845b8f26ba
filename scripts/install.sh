#!/usr/bin/env bash
# Installs a built program folder for the current user (or below PREFIX): the program and its
# resources in PREFIX/lib/vantorel, the desktop entry that also makes it the handler of
# vantorel: links, and its icon. Running it again replaces the installation in place.
# Usage: scripts/install.sh BUILD/bin          (PREFIX defaults to ~/.local)
set -euo pipefail

if [ $# -ne 1 ] || [ ! -x "$1/Vantorel" ]; then
  echo "usage: $0 BUILD/bin   (the folder that holds the built Vantorel)" >&2
  exit 2
fi
source_dir="$(cd "$1" && pwd)"
repo="$(cd "$(dirname "$0")/.." && pwd)"

if [ -n "${PREFIX:-}" ]; then
  prefix="$PREFIX"
  share="$prefix/share"
else
  prefix="$HOME/.local"
  share="${XDG_DATA_HOME:-$HOME/.local/share}"
fi
target="$prefix/lib/vantorel"
applications="$share/applications"
icons="$share/icons/hicolor/128x128/apps"
entry_name="com.app.vantorel.desktop"

if [ ! -f "$source_dir/libraries/digests.json" ] || [ ! -f "$source_dir/installation.json" ]; then
  echo "install: $source_dir has no tool archives; build the program first" >&2
  exit 1
fi
for stand_in in pluginkit open sips picture-info VantorelSync; do
  if [ ! -x "$source_dir/bin/$stand_in" ]; then
    echo "install: $source_dir/bin/$stand_in is missing; build the program first" >&2
    exit 1
  fi
done

# The tools run Debian's programs by absolute path: the installation depends on their packages.
if command -v dpkg-query >/dev/null; then
  missing=()
  while read -r package; do
    case "$package" in '' | '#'*) continue ;; esac
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$package")
  done <"$repo/packaging/tool-packages.txt"
  if [ ${#missing[@]} -gt 0 ]; then
    echo "install: the tools need these Debian packages: ${missing[*]}" >&2
    echo "install: install them with: bash scripts/install-deps.sh run" >&2
    exit 1
  fi
fi

# The program folder is staged beside its place and swapped in, so a failed copy never leaves
# half an installation. Test programs of a test build stay behind.
mkdir -p "$prefix/lib"
staging="$(mktemp -d "$prefix/lib/.vantorel-install.XXXXXX")"
trap 'rm -rf "$staging"' EXIT
cp -a "$source_dir/." "$staging/"
find "$staging" -maxdepth 1 -type f -name '*_tests' -delete
chmod 755 "$staging"
if [ -e "$target" ]; then
  old="$(mktemp -d "$prefix/lib/.vantorel-old.XXXXXX")"
  mv "$target" "$old/vantorel"
  mv "$staging" "$target"
  rm -rf "$old"
else
  mv "$staging" "$target"
fi
trap - EXIT

# An Exec argument in double quotes with the reserved characters escaped, then the escaping of
# a desktop-file value (backslashes doubled) and literal "%" doubled.
exec_word() {
  local text="$1"
  text="${text//\\/\\\\}"
  text="${text//\"/\\\"}"
  text="${text//\`/\\\`}"
  text="${text//\$/\\\$}"
  text="\"$text\""
  text="${text//\\/\\\\}"
  text="${text//%/%%}"
  printf '%s' "$text"
}
program="$target/Vantorel"
case "$program" in
  *[[:cntrl:]]*)
    echo "install: the install path holds control characters: $program" >&2
    exit 1
    ;;
esac
exec_line="$(exec_word "$program")"

mkdir -p "$applications" "$icons"
entry_tmp="$(mktemp "$applications/.$entry_name.XXXXXX")"
while IFS= read -r line || [ -n "$line" ]; do
  # The replacement is quoted so bash takes its backslashes and "&" literally.
  printf '%s\n' "${line//@EXEC@/"$exec_line"}"
done <"$repo/packaging/com.app.vantorel.desktop.in" >"$entry_tmp"
chmod 644 "$entry_tmp"
mv "$entry_tmp" "$applications/$entry_name"

icon_tmp="$(mktemp "$icons/.com.app.vantorel.png.XXXXXX")"
cp "$repo/public/logo.png" "$icon_tmp"
chmod 644 "$icon_tmp"
mv "$icon_tmp" "$icons/com.app.vantorel.png"

if command -v update-desktop-database >/dev/null; then
  update-desktop-database "$applications" || true
fi
if command -v gtk-update-icon-cache >/dev/null && [ -f "$share/icons/hicolor/index.theme" ]; then
  gtk-update-icon-cache -q "$share/icons/hicolor" || true
fi

# The scheme handler: xdg-mime where it is installed, else the user's mimeapps.list directly
# (only our own key is added or replaced; every other line stays).
scheme="x-scheme-handler/vantorel"
if command -v xdg-mime >/dev/null; then
  xdg-mime default "$entry_name" "$scheme"
else
  config="${XDG_CONFIG_HOME:-$HOME/.config}"
  list="$config/mimeapps.list"
  mkdir -p "$config"
  [ -f "$list" ] || : >"$list"
  list_tmp="$(mktemp "$config/.mimeapps.list.XXXXXX")"
  awk -v key="$scheme" -v value="$entry_name" '
    function add() { print key "=" value ";"; added = 1 }
    function flush() { for (; blanks > 0; blanks--) print "" }
    /^\[/ {
      if (in_defaults && !added) add()
      flush()
      in_defaults = ($0 == "[Default Applications]")
      seen = seen || in_defaults
      print
      next
    }
    in_defaults && index($0, key "=") == 1 { next }
    in_defaults && $0 == "" { blanks++; next }
    { flush(); print }
    END {
      if (in_defaults && !added) add()
      flush()
      if (!seen) { print "[Default Applications]"; add() }
    }' "$list" >"$list_tmp"
  chmod --reference="$list" "$list_tmp" 2>/dev/null || chmod 644 "$list_tmp"
  mv "$list_tmp" "$list"
fi

echo "Installed Vantorel in $target"
