#!/usr/bin/env bash
# Builds the tool archives from archives.txt into OUT (one NAME.tar.gz per archive) and their
# digest manifest OUT/digests.json ({"NAME": "<SHA-256 hex>", ...}).
#
# The archives are reproducible: the same sources give the same bytes (sorted entries, fixed
# times, owner 0, fixed modes, gzip without name or time). Every program a wrapper or shim
# names by absolute path must be installed (scripts/install-deps.sh installs them).
# Usage: build.sh OUT ARCH
set -euo pipefail
export LC_ALL=C

if [ $# -ne 2 ]; then
  echo "usage: $0 OUT ARCH" >&2
  exit 2
fi
out="$1"
arch="$2"
here="$(cd "$(dirname "$0")" && pwd)"
table="$here/archives.txt"

missing=()
# Every absolute program path in the table and in the shims must exist and be executable.
check_program() {
  [ -x "$1" ] && [ -f "$1" ] || missing+=("$1")
}

work="$(mktemp -d "${TMPDIR:-/tmp}/tool-archives.XXXXXX")"
trap 'rm -rf "$work"' EXIT
stage="$work/stage"
mkdir -p "$stage"

names=()
data_files=()
while read -r archive path program; do
  case "$archive" in '' | '#'*) continue ;; esac
  archive="${archive//@ARCH@/$arch}"
  target="$stage/$archive/$path"
  mkdir -p "$(dirname "$target")"
  case "$program" in
    shim:*)
      shim="$here/shims/${program#shim:}"
      cp "$shim" "$target"
      while read -r used; do check_program "$used"; done < <(grep -o '/usr/bin/[A-Za-z0-9_.+-]\+' "$shim" | sort -u)
      ;;
    data:*)
      # A file a program reads, such as a configuration; the programs it names are checked.
      data="$here/data/${program#data:}"
      cp "$data" "$target"
      data_files+=("$target")
      while read -r used; do check_program "$used"; done < <(grep -o '/usr/bin/[A-Za-z0-9_.+-]\+' "$data" | sort -u)
      ;;
    /*)
      check_program "$program"
      printf '#!/bin/sh\nexec %s "$@"\n' "$program" >"$target"
      ;;
    *)
      echo "$table: $archive $path: the program must be an absolute path, shim:NAME or data:NAME" >&2
      exit 1
      ;;
  esac
  case " ${names[*]} " in *" $archive "*) ;; *) names+=("$archive") ;; esac
done <"$table"

# The magick shim picks its IM6 tool by name.
for tool in convert identify mogrify composite montage compare stream conjure; do
  check_program "/usr/bin/$tool-im6.q16"
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "tool archives: these programs are missing (run scripts/install-deps.sh):" >&2
  printf '  %s\n' "${missing[@]}" >&2
  exit 1
fi

mkdir -p "$out"
manifest="$work/digests.json"
printf '{' >"$manifest"
separator=''
for name in $(printf '%s\n' "${names[@]}" | sort); do
  find "$stage/$name" -type d -exec chmod 755 {} +
  find "$stage/$name" -type f -exec chmod 755 {} +
  for data in "${data_files[@]}"; do
    case "$data" in "$stage/$name/"*) chmod 644 "$data" ;; esac
  done
  # Entries are relative to the archive's folder, as the unpacker expects them.
  tar --create --format=ustar --sort=name --mtime=@1 --owner=0 --group=0 --numeric-owner \
    --directory="$stage/$name" --file=- . | gzip -9 --no-name >"$work/$name.tar.gz"
  digest="$(sha256sum "$work/$name.tar.gz" | cut -d' ' -f1)"
  printf '%s\n  "%s": "%s"' "$separator" "$name" "$digest" >>"$manifest"
  separator=','
  mv -f "$work/$name.tar.gz" "$out/$name.tar.gz"
done
printf '\n}\n' >>"$manifest"
# Archives of an earlier table that no longer exist would be served forever: drop them.
for old in "$out"/*.tar.gz; do
  [ -e "$old" ] || continue
  name="$(basename "$old" .tar.gz)"
  case " ${names[*]} " in *" $name "*) ;; *) rm -f "$old" ;; esac
done
mv -f "$manifest" "$out/digests.json"
