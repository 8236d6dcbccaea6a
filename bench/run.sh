#!/usr/bin/env bash
# Builds and runs every benchmark and prints its figures (Windows programs under Wine).
set -eu
cd "$(dirname "$0")/.."
scripts/build.sh >/dev/null
tests/wine/wine-run build/win/bin/render_panel_bench.exe
