#!/usr/bin/env bash
# Pictures whose decode costs the codec memory or time on what lies around the pixels, in the drawer
# program (its test build) under Wine, one table: a PNG of zTXt chunks that inflate large, a PNG of
# many empty chunks, a progressive JPEG of many scans, an icon holding a 16-bit PNG, a PNG just inside
# the decode plan. The drawer starts with a slow progressive JPEG as its wallpaper (its read is
# ended for its time, after the window is up); each picture then gets a card within 15 s, a plain picture peeked right
# after gets its picture, and the drawer's and its picture helper's peak working sets stay within
# 400 MB above the drawer's at rest. Last, the helper is ended in the middle of a decode: the card
# says the picture cannot be previewed and the next peek gets its picture.
#   caskel_costly_peek_test.sh BUILD_DIR [SHOT_DIR]   (SHOT_DIR: keep screenshots there)
here=$(cd "$(dirname "$0")" && pwd)
PEEK_WAIT_MS=15000
# shellcheck source=tests/Drawer/preview/peek_test_lib.sh
. "$here/peek_test_lib.sh" "$@"
printf '\xef\xbb\xbf[General]\r\nCount=1\r\n[D0]\r\nName=Pics\r\nCat=1\r\n' >"$ini"
work=$(mktemp -d)
made+=("$work")
python3 "$here/make_costly_pictures.py" "$work" || fail "the pictures could not be made"
convert -size 64x48 xc:'#3c8c50' "$work/plain.png"
wall="$drive_c/users/$user/costly-wallpaper.jpg"
cp "$work/slow-scans.jpg" "$wall"
made+=("$wall")
cp "$work/slow-scans.jpg" "$work/ended.jpg"
printf 'x' >>"$work/ended.jpg"  # another file of the same kind, not one the drawer remembers
wine reg add 'HKCU\Control Panel\Desktop' /v Wallpaper /d "C:\\users\\$user\\costly-wallpaper.jpg" /f >/dev/null 2>&1
cleanup() { wine reg delete 'HKCU\Control Panel\Desktop' /v Wallpaper /f >/dev/null 2>&1; }
# Newest first: the table's pictures are rows 0 to 4, the one the helper is ended on row 5, the plain one row 6.
table=(text-chunks.png chunk-flood.png many-scans.jpg deep-icon.ico plan-edge.png)
second=30
for name in "${table[@]}" ended.jpg; do
  put "$work/$name" "costly-$name" "$second"
  second=$((second - 1))
done
put "$work/plain.png" costly-plain.png 10
rm -f "$log"

start_caskel
open_tab_rows 1 1 7
read -r ws_idle _ <<<"$(drawer_memory)"
[ -n "${ws_idle:-}" ] || fail "no working set read"
# The wallpaper's read is the helper's, after the window: the start is logged before it ends.
wait_log "picture helper ended: time [C:\\users\\$user\\costly-wallpaper.jpg]" 300 ||
  fail "the wallpaper's decode was not ended for its time"
logtext | awk '/start pid=/ { s = NR } /picture helper ended: time \[.*costly-wallpaper/ && !e { e = NR } END { exit !(s && e && s < e) }' ||
  fail "the drawer's start waited for the wallpaper"

plain_after() {  # plain_after WHAT : the plain picture's card, right after WHAT
  hover_icon 6
  expect_peek "plain picture after $1" kind=2 image=1 w=64 h=48 row=6
}
row=0
for name in "${table[@]}"; do
  hover_icon "$row"
  expect_peek "$name" kind=2 caption=1 row="$row"
  echo "$name: [$(caption_of)]"
  kill -0 "$caskel" 2>/dev/null || fail "the drawer's process is gone after $name"
  plain_after "$name"
  row=$((row + 1))
done
logtext | grep -a 'picture helper ended' | sed 's/^/log: /'

read -r ws peak <<<"$(drawer_memory)"
helper_peak=$(probe helper | sed -n 's/^peak=\([0-9]*\) .*/\1/p')
echo "drawer at rest ${ws_idle:-?} MB, now ${ws:-?} MB, peak ${peak:-?} MB; helper peak ${helper_peak:-?} MB"
if [ -z "${peak:-}" ] || [ -z "${ws_idle:-}" ] || [ -z "${helper_peak:-}" ] ||
  [ $((peak + helper_peak - ws_idle)) -gt 400 ]; then
  fail "the drawer's and its helper's peak working sets rose more than 400 MB above the drawer's at rest"
fi

# The helper ended in the middle of a decode: once the slow picture is asked, the helper is ended
# from outside; its card says so and the next peek is answered by a fresh helper.
hover_icon 5
for _ in $(seq 1 100); do
  pid=$(probe helper | sed -n 's/.* pid=\([0-9]*\)$/\1/p')
  [ "${pid:-0}" != 0 ] && break
  sleep 0.1
done
sleep 1
probe endhelper || fail "no helper to end"
expect_peek "the picture its helper was ended on" kind=2 image=0 caption=1 row=5
got=$(caption_of)
[ "$got" = "Cannot preview this picture" ] || fail "the ended helper's card says '$got'"
ended_line() { logtext | grep -aE 'picture helper ended: [a-z]+ \[.*costly-ended.jpg\]'; }
for _ in $(seq 1 100); do ended_line >/dev/null && break; sleep 0.1; done
ended_line | grep -qE ': (crash|time) \[' || { fail "no log line for the ended helper"; logtext | tail -5; }
plain_after "the ended helper"
hover_icon 1
expect_peek "a picture that ended the helper, again" kind=2 image=0 caption=1 row=1
kill -0 "$caskel" 2>/dev/null || fail "the drawer's process is gone"
if logtext | grep -a -A3 CRASH; then fail "the drawer logged a crash"; fi

echo "failures=$failures"
[ "$failures" -eq 0 ]
