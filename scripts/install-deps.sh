#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need.
# Usage: scripts/install-deps.sh [run|test]
set -euo pipefail
mode="${1:-test}"

run_pkgs=(
  build-essential cmake pkg-config ninja-build
  libwebkit2gtk-4.1-dev libgtk-3-dev libbrotli-dev libssl-dev nlohmann-json3-dev libfmt-dev
  libcurl4-openssl-dev libx11-dev libnotify-dev libarchive-dev libraw-dev zip procps
  fonts-noto-color-emoji
  nodejs npm
)
test_pkgs=(
  libgtest-dev googletest xvfb xauth dbus webkit2gtk-driver python3 xdotool minisign
  clang-16 libclang-rt-16-dev
  xfwm4 xfce4-panel trayer x11-utils imagemagick libheif-dev
  libheif-examples
)
# The programs behind the tool archives, which the build checks and the program runs.
repo="$(cd "$(dirname "$0")/.." && pwd)"
while read -r p; do
  case "$p" in '' | '#'*) continue ;; esac
  run_pkgs+=("$p")
done <"$repo/packaging/tool-packages.txt"
pkgs=("${run_pkgs[@]}")
[ "$mode" = test ] && pkgs+=("${test_pkgs[@]}")

missing=()
for p in "${pkgs[@]}"; do
  # node and npm may come from outside apt on developer machines; only ask apt when absent.
  case "$p" in
    nodejs) command -v node >/dev/null && continue ;;
    npm) command -v npm >/dev/null && continue ;;
  esac
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
