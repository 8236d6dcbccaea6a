#!/usr/bin/env bash
# Builds the suite and prints every benchmark's figures. Windows benchmarks run under Wine in an
# environment of their own (build/win/benchenv), ended afterwards.
set -u
cd "$(dirname "$0")/.."
scripts/build.sh >/dev/null || exit 1
root=$(pwd)
env=$root/build/win/benchenv
tests/wine/testenv up "$env" "$root/build/win/bin" >/dev/null || exit 1
trap 'tests/wine/testenv down "$env"' EXIT
# shellcheck disable=SC1091
. "$env/env.sh"
win() { wine "$@" </dev/null 2>/dev/null | tr -d '\r'; }

echo "== start-up (process start to first shown window, under Wine)"
win 'T:\bench\startup_bench.exe' 'T:\Caskel.exe' CASKEL 'T:\bench\minimal_window.exe' BenchMinimal
echo "== strings"
win 'T:\bench\localize_bench.exe'

echo "== drawer folder scan and split against a bare FindFirstFileW/FindNextFileW walk"
win 'T:\bench\drawer_scan_bench.exe'

echo "== archive listing and name matching (host)"
bench/archive_listing.sh
bench/name_matching.sh

echo "== document text against pdftotext, antiword and docx2txt (host)"
bench/document_text.sh

echo "== panel frame time against the 16 ms animation tick"
win 'T:\bench\render_panel_bench.exe'

echo "== Lumvex (figure = time / 150 ms auto-hide tick)"
win 'T:\bench\lumvex_bench.exe'
