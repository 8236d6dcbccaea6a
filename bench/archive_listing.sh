#!/usr/bin/env bash
# Listing archives: our reader (list_archive) against bsdtar -tf on the same files.
# Figures: our time / bsdtar's time (below 1 = faster).
set -eu
cd "$(dirname "$0")/.."
. bench/timing.sh
bench/build_tools.sh
data=build/bench/archives
[ -f "$data/zip64.zip" ] || python3 tests/Drawer/search/make_archives.py "$data" --big
ours=build/bench/bin/list_archive
ta=$(best_time 5 "$ours" "$data/zip64.zip")
tb=$(best_time 5 bsdtar -tf "$data/zip64.zip")
echo "zip64 archive of 70,000 entries: ours ${ta}s, bsdtar ${tb}s, ratio $(ratio "$ta" "$tb")"
folder=(tool.zip py.zip tool-ustar.tar tool-pax.tar tool-gnutar.tar plain.7z tool.cab plain.iso joliet.iso unix4.rar win4.rar stored5.rar)
list_all() { for f in "${folder[@]}"; do "$1" "${@:2}" "$data/$f"; done; }
ta=$(best_time 5 list_all "$ours")
tb=$(best_time 5 list_all bsdtar -tf)
echo "folder of ${#folder[@]} real archives: ours ${ta}s, bsdtar ${tb}s, ratio $(ratio "$ta" "$tb")"
