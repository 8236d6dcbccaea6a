#!/usr/bin/env bash
# Builds the suite and prints every benchmark's figures. Windows benchmarks run under Wine in an
# environment of their own (build/win/benchenv), ended afterwards.
set -u
cd "$(dirname "$0")/.."
scripts/build.sh >/dev/null && cmake --build build/win --target benchmarks >/dev/null || exit 1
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
# The folders are made here: through Wine, making and removing 60,000 empty files takes minutes.
scan=$WINEPREFIX/drive_c/drawer_scan_bench
python3 - "$scan" <<'PY'
import os, sys
extensions = ["docx", "jpg", "png", "mp4", "zip", "exe", "lnk", "txt", "pdf", "dat"]  # no web pages: no sniffing
for count in (1000, 10000, 50000):
    folder = os.path.join(sys.argv[1], str(count))
    os.makedirs(folder)
    for i in range(count):
        if i % 50 == 0:
            os.mkdir(os.path.join(folder, "dir%d" % i))
        open(os.path.join(folder, "file%d.%s" % (i, extensions[i % 10])), "w").close()
PY
win 'T:\bench\drawer_scan_bench.exe' 'C:\drawer_scan_bench'
rm -rf "$scan"

echo "== click on a folder row to its painted listing, against the 16 ms tick and a bare FindFirstFileW walk"
browse=$WINEPREFIX/drive_c/browse_bench
python3 - "$browse" <<'PY'
import os, sys
for count, rounds in ((1000, 5), (50000, 3)):
    for r in range(rounds):  # a folder per round, with names of its own
        folder = os.path.join(sys.argv[1], "%d-%d" % (count, r))
        os.makedirs(folder)
        for i in range(count):
            if i % 50 == 0:
                os.mkdir(os.path.join(folder, "dir%d %d" % (r, i)))
            else:
                open(os.path.join(folder, "file%d %d.txt" % (r, i)), "w").close()
PY
win 'T:\bench\browse_bench.exe' 'C:\browse_bench' 'C:\browse_bench\drawers.ini'
rm -rf "$browse"

echo "== drawer working set under file churn on the Desktop, internet shortcuts among the files (3 rounds of 30 s; opened, two peeks, closed every 10 s)"
win 'T:\bench\churn_bench.exe' 'T:\testbin\Caskel.exe' 30 1000 3

echo "== full-disk index and content workers (under Wine)"
bench/index_build.sh

echo "== archive listing and name matching (host)"
bench/archive_listing.sh
bench/name_matching.sh
bench/index_query.sh

echo "== drawers.ini load against splitting its lines (host)"
bench/build_tools.sh
build/bench/bin/ini_load_bench

echo "== document text against pdftotext, antiword and docx2txt (host)"
bench/document_text.sh

echo "== panel frame time against the 16 ms animation tick, and the bare present it cannot beat"
win 'T:\bench\bare_present.exe'
win 'T:\bench\render_panel_bench.exe'

echo "== drawer open animation (strip reveal and drawer open) on its 16 ms timer"
win 'T:\bench\panel_animation_bench.exe'

echo "== document previews: time to a painted preview / the 150 ms hover delay, and peak memory"
previews=$WINEPREFIX/drive_c/preview_bench
python3 bench/make_previews.py "$previews"
win 'T:\bench\preview_bench.exe' "xlsx, 10,000 rows" 'C:\preview_bench\rows10000.xlsx'
win 'T:\bench\preview_bench.exe' "docx, 50 pages" 'C:\preview_bench\pages50.docx'
win 'T:\bench\preview_bench.exe' "pptx, 40 slides" 'C:\preview_bench\slides40.pptx'
win 'T:\bench\preview_bench.exe' "xlsx, one 100 MiB cell" 'C:\preview_bench\cell100.xlsx'
rm -rf "$previews"

echo "== hover previews: a 24-megapixel JPEG against a bare WIC decode, a 4,000-entry ZIP against its listing, peak memory over 30 large pictures and over 10 small files declaring 16384 x 16384"
peek=$WINEPREFIX/drive_c/peek_bench
mkdir -p "$peek"
convert -size 1500x1000 plasma:fractal -resize 6000x4000 -quality 90 "$peek/photo.jpg"
for i in $(seq -w 1 30); do cp "$peek/photo.jpg" "$peek/big$i.jpg"; done
python3 - "$peek/entries.zip" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    for i in range(4000):
        z.writestr("folder%02d/entry%04d.txt" % (i // 100, i), "")
PY
win 'T:\bench\peek_bench.exe' 'C:\peek_bench'
# Ten small JPEGs whose frame header declares 16384 x 16384 pixels.
convert -size 64x64 plasma:fractal -quality 90 "$peek/small.jpg"
python3 - "$peek" <<'PY'
import os, sys
data = bytearray(open(os.path.join(sys.argv[1], "small.jpg"), "rb").read())
at = data.index(b"\xff\xc0")
data[at + 5:at + 9] = b"\x40\x00\x40\x00"
for i in range(1, 11):
    open(os.path.join(sys.argv[1], "declared%02d.jpg" % i), "wb").write(data)
PY
win 'T:\bench\peek_bench.exe' 'C:\peek_bench' declared
rm -rf "$peek"

echo "== picture bombs and costly pictures, each peeked alone in a process of its own: seconds to the card, peak working set of it and its picture helper above idle against the 400 MB aim"
bombs=$WINEPREFIX/drive_c/bomb_bench
python3 tests/Drawer/preview/make_picture_bombs.py "$bombs"
python3 tests/Drawer/preview/make_costly_pictures.py "$bombs"
for name in rgba.png rgba16.png baseline.jpg progressive.jpg deflate.tif rle8.bmp frames.gif thumbnail.psd drawing.cdr; do
  win 'T:\bench\peek_bench.exe' 'C:\bomb_bench' bomb "bomb-$name"
done
for name in text-chunks.png chunk-flood.png many-scans.jpg deep-icon.ico plan-edge.png slow-scans.jpg; do
  win 'T:\bench\peek_bench.exe' 'C:\bomb_bench' bomb "$name"
done
rm -rf "$bombs"

echo "== Lumvex (figure = time / 150 ms auto-hide tick)"
win 'T:\bench\lumvex_bench.exe'
