#!/usr/bin/env bash
# Installs the Debian packages the suite needs, when any is missing.
set -eu
PACKAGES=(
  cmake ninja-build clang libclang-rt-14-dev python3 googletest
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev
  wine wine64 xvfb x11-utils xdotool imagemagick xauth fonts-dejavu-core fonts-droid-fallback fonts-wqy-microhei
  zip unzip libarchive-tools p7zip-full gcab genisoimage
  zlib1g-dev poppler-utils antiword catdoc docx2txt locales
)
# Wine shows file names in the user's locale; the Chinese interface needs its locale generated.
LOCALES=(zh_CN.UTF-8 en_US.UTF-8)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# A locale counts as there when `locale -a` lists it (as zh_CN.utf8).
have_locale() { locale -a 2>/dev/null | tr -d '-' | tr '[:upper:]' '[:lower:]' | grep -qx "$(echo "$1" | tr -d '-' | tr '[:upper:]' '[:lower:]')"; }
absent=()
for l in "${LOCALES[@]}"; do have_locale "$l" || absent+=("$l"); done
[ ${#absent[@]} -eq 0 ] && exit 0
echo "generating locales: ${absent[*]}"
for l in "${absent[@]}"; do
  line="$l ${l#*.}"
  if grep -q "^# *$line\$" /etc/locale.gen 2>/dev/null; then
    $SUDO sed -i "s/^# *$line\$/$line/" /etc/locale.gen
  elif ! grep -q "^$line\$" /etc/locale.gen 2>/dev/null; then
    echo "$line" | $SUDO tee -a /etc/locale.gen >/dev/null
  fi
done
$SUDO locale-gen >/dev/null
