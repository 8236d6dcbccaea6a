#!/usr/bin/env bash
# Damaged TIFFs in the drawer program (its test build) under Wine: resting in turn on a TIFF cut by
# its last 10 bytes, one whose IFD points at itself, two IFDs pointing at each other, a strip count
# of 0x3FFFFFFF, a description 65,536 bytes past the end and a chain of 10,000 IFDs shows the card's
# failure text for each, and the valid TIFF they were made from, rested on after them, its picture,
# with the drawer up and no crash logged.
#   caskel_tiff_peek_test.sh BUILD_DIR [SHOT_DIR]   (SHOT_DIR: keep screenshots there)
# shellcheck source=tests/Drawer/preview/peek_test_lib.sh
. "$(dirname "$0")/peek_test_lib.sh" "$@"
printf '\xef\xbb\xbf[General]\r\nCount=1\r\n[D0]\r\nName=Pics\r\nCat=1\r\n' >"$ini"

work=$(mktemp -d)
made+=("$work")
convert -size 64x48 -seed 7 plasma:fractal -compress none -set comment "grey plasma" "$work/valid.tif"
convert "$work/valid.tif" "$work/valid.tif" -compress none "$work/two.tif"
python3 - "$work" <<'PY'
import os, struct, sys
work = sys.argv[1]
def read(name):
    return bytearray(open(os.path.join(work, name), "rb").read())
def ifds(d):
    """(offset, entry count) of each IFD of the chain."""
    e = "<" if d[:2] == b"II" else ">"
    out, at = [], struct.unpack_from(e + "I", d, 4)[0]
    while at and len(out) < 100:
        n = struct.unpack_from(e + "H", d, at)[0]
        out.append((at, n))
        at = struct.unpack_from(e + "I", d, at + 2 + 12 * n)[0]
    return e, out
def entry(d, e, ifd, tag):
    at, n = ifd
    for i in range(n):
        if struct.unpack_from(e + "H", d, at + 2 + 12 * i)[0] == tag:
            return at + 2 + 12 * i
    raise SystemExit("no tag %d" % tag)
def write(name, d):
    open(os.path.join(work, name), "wb").write(bytes(d))
valid = read("valid.tif")
e, (first,) = ifds(valid)
write("cut.tif", valid[:-10])
d = bytearray(valid)
struct.pack_into(e + "I", d, first[0] + 2 + 12 * first[1], first[0])
write("self.tif", d)
two = read("two.tif")
e2, (a, b) = ifds(two)
struct.pack_into(e2 + "I", two, b[0] + 2 + 12 * b[1], a[0])
write("mutual.tif", two)
d = bytearray(valid)
struct.pack_into(e + "I", d, entry(d, e, first, 273) + 4, 0x3FFFFFFF)
write("strips.tif", d)
d = bytearray(valid)
text = entry(d, e, first, 270)
struct.pack_into(e + "II", d, text + 4, 65536, len(d) - 12)
write("description.tif", d)
# 10,000 copies of the first IFD after the file, each pointing at the next.
d = bytearray(valid)
size = 2 + 12 * first[1] + 4
body = bytes(valid[first[0]:first[0] + size - 4])
start = len(d)
struct.pack_into(e + "I", d, first[0] + 2 + 12 * first[1], start)
for k in range(10000):
    d += body + struct.pack(e + "I", start + (k + 1) * size if k + 1 < 10000 else 0)
write("chain.tif", d)
PY
# Newest first: the damaged files are rows 0 to 5, the valid one row 6.
second=9
for name in cut self mutual strips description chain valid; do
  put "$work/$name.tif" "tiff-$name.tif" "0$second"
  second=$((second - 1))
done
rm -f "$log"

start_caskel
open_tab_rows 2 1 7

hover_icon 0
expect_peek "cut tiff" kind=2 image=0 caption=1 row=0
shot cut
kill -0 "$caskel" 2>/dev/null || fail "the drawer's process is gone after the cut TIFF"
# Then each in turn, as a user sweeping down the rows.
out=$(wine 'T:\caskel_probe.exe' sweep 7 </dev/null 2>"$work/probe.err" | tr -d '\r'; exit "${PIPESTATUS[0]}")
rc=$?
echo "$out"
[ "$rc" -eq 0 ] || fail "sweep: rc=$rc"
for r in 0 1 2 3 4 5; do
  grep -q "^answered kind=2 image=0 .* row=$r\$" <<<"$out" || fail "row $r: no failure card"
done
grep -q '^answered kind=2 image=1 .* w=64 h=48 .* row=6$' <<<"$out" || fail "the valid TIFF shows no picture"
kill -0 "$caskel" 2>/dev/null || fail "the drawer's process is gone"
if logtext | grep -a -A3 CRASH; then fail "the drawer logged a crash"; fi

echo "failures=$failures"
[ "$failures" -eq 0 ]
