#!/usr/bin/env bash
# Builds both targets: build/win (the programs and their tests, for Windows) and build/host (the
# platform-neutral code with sanitizers, its tests and fuzz targets).
#   scripts/build.sh programs   builds only Orvella and the two tools it carries (what scripts/run.sh starts)
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh
if [ ! -f build/win/CMakeCache.txt ]; then
  cmake -S . -B build/win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
fi
if [ "${1:-}" = programs ]; then
  cmake --build build/win --target Orvella
  exit 0
fi
cmake --build build/win
if [ ! -f build/host/CMakeCache.txt ]; then
  CC=clang CXX=clang++ cmake -S . -B build/host -G Ninja
fi
cmake --build build/host
