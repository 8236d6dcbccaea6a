#!/usr/bin/env bash
# The drawer program (its test build) under Wine, the search box edited with keys as a user would:
# after Enter leaves the box, Backspace takes the focus back (the caret shows) as it edits, and a box
# the user emptied stores no remnant of the text: drawers.ini keeps no LastQuery, and neither the
# full-disk search nor the content search brings the erased text back; Ctrl+Backspace and Ctrl+A work
# as Wine sends them; a query left with Escape comes back selected, so typing replaces it, and it holds
# the drawer open only once touched.
#   caskel_query_edit_test.sh BUILD_DIR [SHOT_DIR]   (SHOT_DIR: keep screenshots there)
# shellcheck source=tests/Drawer/caskel_test_lib.sh
. "$(dirname "$0")/../caskel_test_lib.sh" "$@"

root="$drive_c/query_edit"
rm -rf "$root"
mkdir -p "$root/Scope"
made+=("$root")
for n in "notes one" "notes two" "nine" "plan"; do printf 'x' >"$root/$n.txt"; done
printf '\xef\xbb\xbf[General]\r\nCount=1\r\nDrawerRoot=C:\\query_edit\r\n[D0]\r\nName=Inbox\r\nCat=-1\r\n' >"$ini"
last_query() { iconv -f UTF-16LE -t UTF-8 "$ini" 2>/dev/null | tr -d '\r' | sed -n 's/^LastQuery=//p'; }
backspaces() { for _ in $(seq 1 "$1"); do xdotool key BackSpace; sleep 0.1; done; }

start_caskel
wait_started 1
read_geometry
open_drawer

# A query left with Escape comes back selected when the box opens again: typing replaces it.
click_point search 4
expect "search icon" focus=1 query=0
xdotool type --delay 40 "plan"
expect "plan" focus=1 query=4
xdotool key Escape
expect "escape" focus=0 query=0
[ "$(last_query)" = plan ] || fail "Escape stored LastQuery=$(last_query), wanted plan"
click_point search 4
expect "recalled" focus=1 query=4
xdotool type --delay 40 "nine"
expect "typed over" focus=1 query=4
wait_view 'rows=1' || fail "typing over the recalled query did not filter to one row: $(view)"
[ "$(row_of 'C:\query_edit\nine.txt')" = 0 ] || fail "typing over the recalled query lists $(view)"
xdotool key Escape
# Recalled and untouched, the query does not hold the drawer open; once kept with an arrow, it does.
click_point search 4
expect "recalled again" focus=1 query=4
xdotool mousemove 100 100
expect "left untouched" drawer=out
open_drawer
click_point search 4
xdotool key Right
xdotool mousemove 100 100
sleep 1
expect "left kept" drawer=in query=4
open_drawer
xdotool key Escape
expect "kept query left" query=0

# Typed into the box, then Enter: the box lets go of the focus.
click_point search 3
expect "search box" focus=1
xdotool type --delay 40 "notes"
expect "typed" focus=1 query=5
xdotool key Return
expect "enter" focus=0 query=5
shot entered

# Backspace edits the box and shows its caret again, as typing does.
xdotool key BackSpace
expect "backspace" focus=1 query=4
shot backspace
backspaces 4
expect "erased" query=0
[ -z "$(last_query)" ] || fail "the emptied box stored LastQuery=$(last_query)"

# Keys as the platform sends them: Ctrl+Backspace takes the word before the caret, Ctrl+A selects the
# whole text, which the next character replaces.
xdotool type --delay 40 "notes plan"
expect "two words" focus=1 query=10
xdotool key ctrl+BackSpace
expect "ctrl+backspace" query=6
xdotool key ctrl+a
xdotool type --delay 40 "n"
expect "ctrl+a, then typed" query=1
backspaces 1
expect "erased again" query=0

# From a browsed folder, the full-disk search opens with the box empty, not with what was erased.
r=$(wait_row 'C:\query_edit\Scope')
[ -n "$r" ] || fail "no Scope row: $(view)"
click_point -2 row "${r:-0}" 1
wait_view 'browse=[C:\query_edit\Scope]' || fail "did not browse into Scope"
click_point search 1
wait_view 'browse=[@search]' || fail "the full-disk button did not start a full-disk search"
expect "full-disk" focus=1 query=0
xdotool type --delay 40 "n"
xdotool key Return
expect "full-disk typed" query=1
backspaces 1
expect "full-disk erased" focus=1 query=0
# Into the content search: the emptied box stays empty.
click_point search 2
wait_view 'browse=[@content]' || fail "the content toggle did not start a content search"
expect "content" query=0
[ -z "$(last_query)" ] || fail "the emptied box stored LastQuery=$(last_query)"
shot content

echo "failures=$failures"
[ "$failures" -eq 0 ]
