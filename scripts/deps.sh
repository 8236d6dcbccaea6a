#!/usr/bin/env bash
# Installs the Debian packages the suite needs, when any is missing.
set -eu
PACKAGES=(
  cmake ninja-build clang libclang-rt-14-dev python3 googletest
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev
  wine wine64 xvfb x11-utils xdotool imagemagick xauth fonts-dejavu-core fonts-droid-fallback fonts-wqy-microhei
  zip unzip libarchive-tools p7zip-full gcab genisoimage
  zlib1g-dev poppler-utils antiword catdoc docx2txt
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
