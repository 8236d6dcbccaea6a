#!/usr/bin/env bash
# Hover previews in the drawer program (its test build) under Wine, driven with xdotool: resting on
# a PNG's and a JPEG's icon shows their pictures, a JPEG turned by its EXIF orientation stands upright, a ZIP's icon its first entries, the name of a row
# opens nothing, a quick sweep over 30 large pictures never runs more than two workers at once, and a
# picture helper slow to start and slow by the clock still gives the picture.
#   caskel_peek_test.sh BUILD_DIR [SHOT_DIR]   (SHOT_DIR: keep screenshots there)
# shellcheck source=tests/Drawer/preview/peek_test_lib.sh
. "$(dirname "$0")/peek_test_lib.sh" "$@"
printf '\xef\xbb\xbf[General]\r\nCount=2\r\n[D0]\r\nName=Pics\r\nCat=1\r\n[D1]\r\nName=Zips\r\nCat=3\r\n' >"$ini"

# Pictures made by a real encoder; the newest file is the first row.
work=$(mktemp -d)
made+=("$work")
convert -size 400x300 gradient:red-blue "$desk/peek-small.png"
convert -size 640x480 plasma:fractal -quality 85 "$desk/peek-photo.jpg"
convert -size 6000x4000 gradient:white-green -quality 90 "$work/big.jpg"
for i in $(seq -w 1 30); do cp "$work/big.jpg" "$desk/peek-big$i.jpg"; touch -d "2020-01-01 00:00:$i" "$desk/peek-big$i.jpg"; made+=("$desk/peek-big$i.jpg"); done
touch -d "2024-01-01 00:00:01" "$desk/peek-photo.jpg"
touch -d "2024-01-01 00:00:02" "$desk/peek-small.png"
convert -size 640x480 gradient:white-blue -quality 85 "$work/turned.jpg"
python3 - "$work/turned.jpg" "$desk/peek-turned.jpg" <<'PY'
import struct, sys
jpeg = open(sys.argv[1], "rb").read()
# An Exif segment whose first IFD holds orientation 6 (turn a quarter clockwise).
tiff = b"II*\0" + struct.pack("<IH", 8, 1) + struct.pack("<HHIHH", 274, 3, 1, 6, 0) + struct.pack("<I", 0)
body = b"Exif\0\0" + tiff
open(sys.argv[2], "wb").write(jpeg[:2] + b"\xff\xe1" + struct.pack(">H", len(body) + 2) + body + jpeg[2:])
PY
touch -d "2024-01-01 00:00:03" "$desk/peek-turned.jpg"
python3 - "$desk/peek-bundle.zip" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr("a/b/c.txt", "c")
    for i in range(40):
        z.writestr("docs/page%02d.txt" % i, "p")
PY
made+=("$desk/peek-turned.jpg" "$desk/peek-small.png" "$desk/peek-photo.jpg" "$desk/peek-bundle.zip")

start_caskel
# Tab 1 holds the pictures once the first scan is in.
open_tab_rows 3 1 33

# While a writer holds the first picture nobody can read it; once it lets go, with the file's size
# and time unchanged, the next peek shows it. Stored 640 × 480 with orientation 6, it is laid out
# and drawn 480 × 640.
wine 'T:\caskel_probe.exe' hold 'C:\users\'"$user"'\Desktop\peek-turned.jpg' 120000 </dev/null >"$work/hold.out" 2>/dev/null &
holder=$!
for _ in $(seq 1 100); do grep -q held "$work/hold.out" 2>/dev/null && break; sleep 0.1; done
grep -q held "$work/hold.out" || fail "the writer could not hold the picture"
hover_icon 0
expect_peek "held jpeg" kind=2 image=0 caption=1
probe release >/dev/null || fail "the writer could not be let go"
wait "$holder"
read -r x y <<<"$(probe rowicon 0)"
xdotool mousemove $((x + 120)) "$y"
expect_peek "away" kind=0
hover_icon 0
expect_peek "turned jpeg" kind=2 image=1 w=480 h=640
shot turned

# The name of a row opens nothing; its icon opens the picture's card.
read -r x y <<<"$(probe rowicon 1)"
xdotool mousemove $((x + 120)) "$y"
sleep 0.3
expect_peek "png name" kind=0
hover_icon 1
expect_peek "png" kind=2 image=1 w=400 h=300
shot png
hover_icon 2
expect_peek "jpeg" kind=2 image=1 w=640 h=480
shot jpeg

# A quick sweep down and up over the large pictures, rows of 32 px at 96 dpi.
read -r x y0 <<<"$(probe rowicon 0)"
last=$(( (740 - y0) / 32 ))  # the rows above the screen's bottom
for pass in 1 2 3; do
  for r in $(seq 3 $last) $(seq $last -1 3); do
    xdotool mousemove "$x" $((y0 + 32 * r))
    sleep 0.02
  done
done
hover_icon 3
expect_peek "large picture" kind=2 image=1 w=6000 h=4000 live=0
got=$(probe peek)
peak=$(sed -n 's/.* peak=\([0-9]*\).*/\1/p' <<<"$got")
[ -n "$peak" ] && [ "$peak" -ge 1 ] && [ "$peak" -le 2 ] || fail "workers at once: $got"
shot large

# The archives drawer: the ZIP's first entries and the count of all of them.
move_away
rows=$(probe opentab 2)
[ "$rows" = "rows 1" ] || fail "archives drawer: $rows"
hover_icon 0
expect_peek "zip" kind=3 count=41
got=$(probe peek)
case "$got" in *" rows=4"[0-9]" "*) ;; *) fail "zip rows: $got";; esac
shot zip

# A picture helper slow to start and slow by the clock in its decode, as on a loaded machine: its
# start is not the decode's time, and a decode is bounded by the processor time it uses, so the
# picture still comes.
stop_caskel
rm -f "$log"
CASKEL_TEST_HELPER_START_MS=6500 CASKEL_TEST_HELPER_DECODE_MS=6500 start_caskel
open_tab_rows 3 1 33
hover_icon 1
PEEK_WAIT_MS=30000 expect_peek "png, slow helper" kind=2 image=1 w=400 h=300
logtext | grep -a 'picture helper' | sed 's/^/log: /'

echo "failures=$failures"
[ "$failures" -eq 0 ]
