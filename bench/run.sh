#!/usr/bin/env bash
# Builds and runs every benchmark and prints their figures (Windows ones under Wine).
set -eu
cd "$(dirname "$0")/.."
scripts/build.sh >/dev/null
started=0
[ -f build/win/testenv/env.sh ] || started=1
echo "== drawer scan and split against a bare FindFirstFileW/FindNextFileW walk"
tests/wine/wine-run build/win/bin/drawer_scan_bench.exe
if [ $started -eq 1 ]; then tests/wine/testenv down build/win/testenv; fi
