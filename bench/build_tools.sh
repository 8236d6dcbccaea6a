#!/usr/bin/env bash
# Builds the developer tools without sanitizers into build/bench (for timing only).
set -eu
cd "$(dirname "$0")/.."
# ripgrep is the second reference of the matching benchmark.
if ! command -v rg >/dev/null; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends ripgrep >/dev/null ||
    { $SUDO apt-get update >/dev/null && DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends ripgrep >/dev/null; }
fi
if [ ! -f build/bench/CMakeCache.txt ]; then
  CC=clang CXX=clang++ cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DSUITE_SANITIZE= >/dev/null
fi
cmake --build build/bench --target list_archive match_lines name_match_bench extract_text index_query_bench ini_load_bench >/dev/null
