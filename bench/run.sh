#!/usr/bin/env bash
# Builds and runs every benchmark and prints its figures (the Windows ones under Wine).
set -u
cd "$(dirname "$0")/.."
scripts/build.sh >/dev/null
root=$(pwd)
echo "== Lumvex (figure = time / 150 ms auto-hide tick)"
tests/wine/testenv up "$root/build/win/benchenv" "$root/build/win/bin" >/dev/null 2>&1
SUITE_TESTENV="$root/build/win/benchenv" tests/wine/wine-run build/win/bin/lumvex_bench.exe
tests/wine/testenv down "$root/build/win/benchenv"
