#!/usr/bin/env bash
# The drawer program (its test build) under Wine, driven with xdotool as a user would: the strip
# reveals at the right edge (on its handle and on the screen's last column), moving onto a tab opens
# its drawer until the animation rests, moving away retracts it, a tab dragged below another is saved
# in its new place, a right click opens the main menu and Escape closes it, a click on the title
# renames the drawer and Enter saves the name, and resting on a tab whose name is cut shows it whole.
#   caskel_input_test.sh BUILD_DIR [SHOT_DIR]   (SHOT_DIR: keep screenshots there)
# shellcheck source=tests/Drawer/caskel_test_lib.sh
. "$(dirname "$0")/../caskel_test_lib.sh" "$@"
printf '\xef\xbb\xbf[General]\r\nCount=4\r\n[D0]\r\nName=Inbox\r\nCat=-1\r\n[D1]\r\nName=Docs\r\nCat=0\r\n[D2]\r\nName=Pics\r\nCat=1\r\n[D3]\r\nName=Zips\r\nCat=3\r\n' >"$ini"
names() { iconv -f UTF-16LE -t UTF-8 "$ini" 2>/dev/null | tr -d '\r' | sed -n 's/^Name=//p' | tr '\n' ' '; }

# The drawer goes, and so does its file: later tests of the prefix start from the Inbox alone.
start_caskel
wait_started 4
expect "started" tab=-1 strip=out tabs=4

read_geometry
tab() { grep "^tab$1 " <<<"$geo" | cut -d' ' -f2-; }

# The pointer on the edge handle reveals the strip.
reveal_strip
expect "edge" strip=in timer=0
shot revealed
geo=$(probe geometry)

# Onto tab 0: its drawer opens and the animation ends with the timer killed.
read -r x y <<<"$(tab 0)"
xdotool mousemove "$x" "$y"
expect "tab 0" tab=0 strip=in drawer=in timer=0
shot open

# Away from the panel: it retracts and CurrentTab is -1 once closing ended.
xdotool mousemove 100 100
expect "away" tab=-1 strip=out drawer=out timer=0

# A jump from afar onto the screen's last column reveals the hidden strip, at the handle's height
# and beside the first and the last tab.
read -r _ y0 <<<"$(tab 0)"
read -r _ y3 <<<"$(tab 3)"
for y in "$mid_y" "$y0" "$y3"; do
  xdotool mousemove $((right - 1)) "$y"
  expect "last column at y=$y" strip=in
  xdotool mousemove 100 100
  expect "away from y=$y" strip=out drawer=out
done

# Drag tab 0 below tab 2: the file is rewritten in the new order.
reveal_strip
geo=$(probe geometry)
read -r x0 y0 <<<"$(tab 0)"
read -r x2 y2 <<<"$(tab 2)"
xdotool mousemove "$x0" "$y0"
probe wait tab=0 drawer=in timer=0 >/dev/null
xdotool mousedown 1
for step in 10 30 60 90 120 150 180 210; do
  xdotool mousemove "$x0" $((y0 + step)); sleep 0.03
done
xdotool mousemove "$x2" $((y2 + 30))
sleep 0.1
xdotool mouseup 1
for _ in $(seq 1 50); do [ "$(names)" = "Docs Pics Inbox Zips " ] && break; sleep 0.1; done
[ "$(names)" = "Docs Pics Inbox Zips " ] || fail "drag: drawers.ini names are '$(names)'"
expect "dragged" tab=2 tabs=4

# A right click on the strip opens the main menu; Escape closes it.
geo=$(probe geometry)
read -r x y <<<"$(tab 1)"
xdotool mousemove "$x" "$y"
probe wait tab=1 drawer=in timer=0 >/dev/null
xdotool click 3
expect "right click" menu=1 menuwindow=1
shot menu
xdotool key Escape
expect "escape" menu=0 menuwindow=0

# A click on the open drawer's title renames it in place; Enter saves the new name.
geo=$(probe geometry)
read -r x y <<<"$(tab 1)"
xdotool mousemove "$x" "$y"
probe wait tab=1 drawer=in timer=0 >/dev/null
geo=$(probe geometry)
read -r tx ty <<<"$(grep '^title' <<<"$geo" | cut -d' ' -f2-)"
if [ -z "${tx:-}" ]; then
  fail "no title to click"
else
  xdotool mousemove "$tx" "$ty" click 1
  expect "title click" rename=1
  xdotool type --delay 30 "Notes of every meeting"
  shot rename
  xdotool key Return
  expect "enter" rename=0
  want="Docs Notes of every meeting Inbox Zips "
  for _ in $(seq 1 50); do [ "$(names)" = "$want" ] && break; sleep 0.1; done
  [ "$(names)" = "$want" ] || fail "rename: drawers.ini names are '$(names)'"
  # The tab cuts the long name; resting on it shows the name whole, resting on a whole name shows none.
  read -r x y <<<"$(tab 1)"
  xdotool mousemove "$x" $((y + 1))
  expect "cut tab name" tab=1 drawer=in tip=1
  shot tabtip
  read -r x y <<<"$(tab 0)"
  xdotool mousemove "$x" "$y"
  probe wait tab=0 drawer=in timer=0 >/dev/null
  sleep 0.5
  expect "whole tab name" tab=0 tip=0
fi

# Heap-record notices carrying values the window never issued (as any process could post them) are
# ignored: the window stays and keeps answering. 0x8003 preview, 0x800D batch, 0x800E job done.
for m in 32771 32781 32782; do probe post $m 123456789 || fail "post $m"; done
expect "foreign records" tabs=4
kill -0 $caskel 2>/dev/null || fail "the drawer ended after foreign notices"

echo "failures=$failures"
[ "$failures" -eq 0 ]
