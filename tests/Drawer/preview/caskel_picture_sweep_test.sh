#!/usr/bin/env bash
# Damaged pictures in the drawer program (its test build) under Wine: bit-flipped, cut short and
# absurdly sized PNG, JPEG, GIF, BMP, TIFF and ICO files, each peeked in turn, must each get an
# answer (a picture or the card's failure text) while the drawer stays up and logs no crash.
#   caskel_picture_sweep_test.sh BUILD_DIR [PER_PICTURE]   (damaged copies of each picture, default 40)
per=${2:-40}
# shellcheck source=tests/Drawer/preview/peek_test_lib.sh
. "$(dirname "$0")/peek_test_lib.sh" "$1"
printf '\xef\xbb\xbf[General]\r\nCount=1\r\n[D0]\r\nName=Pics\r\nCat=1\r\n' >"$ini"

work=$(mktemp -d)
made+=("$work")
convert -size 64x48 -seed 7 plasma:fractal "$work/base.png"
convert "$work/base.png" "$work/p.png"
convert "$work/base.png" -quality 85 -orient RightTop "$work/p.jpg"
convert "$work/base.png" -interlace Plane -quality 70 "$work/progressive.jpg"
convert "$work/base.png" -colors 32 "$work/p.gif"
convert "$work/base.png" BMP3:"$work/p.bmp"
convert "$work/base.png" -compress none "$work/p.tif"
convert "$work/base.png" -compress lzw "$work/lzw.tif"
convert "$work/base.png" -define icon:auto-resize=32,16 "$work/p.ico"
python3 "$(dirname "$0")/mutate_pictures.py" "$desk" "$per" "$work"/p.png "$work"/p.jpg "$work"/progressive.jpg \
  "$work"/p.gif "$work"/p.bmp "$work"/p.tif "$work"/lzw.tif "$work"/p.ico
made+=("$desk"/m*)
count=$(find "$desk" -maxdepth 1 -name 'm*' | wc -l)
rm -f "$log"

start_caskel
open_tab_rows 2 1 "$count"

# The pointer rests on the first row's icon, where it started the peeks of a user.
hover_icon 0
out=$(wine 'T:\caskel_probe.exe' sweep "$count" </dev/null 2>"$work/probe.err" | tr -d '\r'; exit "${PIPESTATUS[0]}")
rc=$?
answered=$(grep -c '^answered' <<<"$out")
echo "answered=$answered of $count, pictures shown=$(grep -c '^answered .* image=1 ' <<<"$out")"
grep -v '^answered' <<<"$out" | head -20
if [ "$rc" -ne 0 ] || [ "$answered" -ne "$count" ]; then
  fail "sweep: rc=$rc"
  grep -v fixme "$work/probe.err" | tail -20
fi
kill -0 "$caskel" 2>/dev/null || fail "the drawer's process is gone"
if logtext | grep -a -A3 CRASH; then fail "the drawer logged a crash"; fi

echo "failures=$failures"
[ "$failures" -eq 0 ]
