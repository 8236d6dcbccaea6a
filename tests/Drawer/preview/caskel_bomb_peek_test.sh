#!/usr/bin/env bash
# Picture bombs in the drawer program (its test build) under Wine: valid files of one colour that
# declare 16384 x 16384 pixels and pass every least size (PNG of 8- and 16-bit samples, baseline and
# progressive JPEG, Deflate TIFF, a GIF of 100 frames of 4096 x 4096 behind a small first one), an
# RLE8 BMP whose data ends at once, a PSD whose thumbnail is the large JPEG and a zipped drawing whose
# preview is the large PNG, each peeked in turn: the pictures get the card saying they are too large
# (the BMP the one saying it cannot be decoded), the documents an answer without the picture, a plain
# picture after them its picture, and the drawer stays up with its peak working set at most 400 MB
# above the one it had at rest.
#   caskel_bomb_peek_test.sh BUILD_DIR [SHOT_DIR]   (SHOT_DIR: keep screenshots there)
here=$(cd "$(dirname "$0")" && pwd)
PEEK_WAIT_MS=60000
# shellcheck source=tests/Drawer/preview/peek_test_lib.sh
. "$here/peek_test_lib.sh" "$@"
printf '\xef\xbb\xbf[General]\r\nCount=2\r\n[D0]\r\nName=Pics\r\nCat=1\r\n[D1]\r\nName=Other\r\nCat=7\r\n' >"$ini"
work=$(mktemp -d)
made+=("$work")
python3 "$here/make_picture_bombs.py" "$work" || fail "the bombs could not be made"
convert -size 64x48 xc:'#3c8c50' "$work/plain.png"
# Newest first: the pictures are rows 0 to 7 of the first drawer, the documents rows 0 and 1 of the second.
second=30
for name in rgba.png rgba16.png baseline.jpg progressive.jpg deflate.tif frames.gif rle8.bmp thumbnail.psd drawing.cdr; do
  put "$work/bomb-$name" "bomb-$name" "$second"
  second=$((second - 1))
done
put "$work/plain.png" bomb-plain.png 10
rm -f "$log"

start_caskel
open_tab_rows 3 1 8
read -r ws_idle _ <<<"$(drawer_memory)"
[ -n "${ws_idle:-}" ] || fail "no working set read"

too_large="Too large to preview"
undecoded="Cannot decode this picture"
row=0
for want in "$too_large" "$too_large" "$too_large" "$too_large" "$too_large" "$too_large" "$undecoded"; do
  hover_icon "$row"
  expect_peek "bomb row $row" kind=2 image=0 caption=1 row="$row"
  got=$(caption_of)
  [ "$got" = "$want" ] || fail "row $row: caption '$got', wanted '$want'"
  [ "$row" -eq 0 ] && shot too-large
  kill -0 "$caskel" 2>/dev/null || fail "the drawer's process is gone after row $row"
  row=$((row + 1))
done
hover_icon 7
expect_peek "plain picture after the bombs" kind=2 image=1 w=64 h=48 row=7

open_tab_rows 3 2 2
for row in 0 1; do
  hover_icon "$row"
  expect_peek "document row $row" kind=5 image=0 caption=1 row="$row"
done

read -r ws peak <<<"$(drawer_memory)"
echo "working set at rest ${ws_idle:-?} MB, now ${ws:-?} MB, peak ${peak:-?} MB"
if [ -z "${peak:-}" ] || [ -z "${ws_idle:-}" ] || [ $((peak - ws_idle)) -gt 400 ]; then
  fail "the peak working set rose more than 400 MB above the one at rest"
fi
kill -0 "$caskel" 2>/dev/null || fail "the drawer's process is gone"
if logtext | grep -a -A3 CRASH; then fail "the drawer logged a crash"; fi

echo "failures=$failures"
[ "$failures" -eq 0 ]
