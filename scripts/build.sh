#!/usr/bin/env bash
# Builds both targets: build/win (the programs and their tests, for Windows) and build/host (the
# platform-neutral code with sanitizers, its tests and fuzz targets).
#   scripts/build.sh win | host   builds one of them
#   scripts/build.sh programs     builds only Orvella and the two tools it carries (what scripts/run.sh starts)
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh
what=${1:-all}
if [ "$what" != host ] && [ ! -f build/win/CMakeCache.txt ]; then
  cmake -S . -B build/win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
fi
case $what in
  programs) cmake --build build/win --target Orvella; exit 0 ;;
  win | all) cmake --build build/win ;;
esac
[ "$what" = win ] && exit 0
if [ ! -f build/host/CMakeCache.txt ]; then
  CC=clang CXX=clang++ cmake -S . -B build/host -G Ninja
fi
cmake --build build/host
