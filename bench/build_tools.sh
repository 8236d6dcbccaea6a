#!/usr/bin/env bash
# Builds the developer tools without sanitizers into build/bench (for timing only).
set -eu
cd "$(dirname "$0")/.."
if [ ! -f build/bench/CMakeCache.txt ]; then
  CC=clang CXX=clang++ cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DSUITE_SANITIZE= >/dev/null
fi
cmake --build build/bench --target list_archive match_lines name_match_bench extract_text index_query_bench >/dev/null
