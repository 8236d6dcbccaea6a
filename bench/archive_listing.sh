#!/usr/bin/env bash
# Listing archives: our reader (list_archive) against unzip -Z1 and bsdtar -tf on the same files
# in the same run. Figures: median of 7, our time / the reference's time (below 1 = faster).
set -eu
cd "$(dirname "$0")/.."
. bench/timing.sh
bench/build_tools.sh
data=build/bench/archives
[ -f "$data/zip64.zip" ] || python3 tests/Drawer/search/make_archives.py "$data" --big
ours=build/bench/bin/list_archive
ta=$(median_time 7 "$ours" "$data/zip64.zip")
tu=$(median_time 7 unzip -Z1 "$data/zip64.zip")
tb=$(median_time 7 bsdtar -tf "$data/zip64.zip")
echo "zip64 archive of 70,000 entries: ours ${ta}s, unzip -Z1 ${tu}s (ratio $(ratio "$ta" "$tu")), bsdtar -tf ${tb}s (ratio $(ratio "$ta" "$tb"))"
folder=(tool.zip py.zip tool-ustar.tar tool-pax.tar tool-gnutar.tar plain.7z tool.cab plain.iso joliet.iso unix4.rar win4.rar stored5.rar)
list_all() { for f in "${folder[@]}"; do "$1" "${@:2}" "$data/$f"; done; }
ta=$(median_time 7 list_all "$ours")
tb=$(median_time 7 list_all bsdtar -tf)
echo "folder of ${#folder[@]} real archives: ours ${ta}s, bsdtar -tf ${tb}s, ratio $(ratio "$ta" "$tb")"
