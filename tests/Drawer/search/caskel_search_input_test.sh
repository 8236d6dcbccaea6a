#!/usr/bin/env bash
# The drawer program (its test build) under Wine, searching as a user would with xdotool: from a
# browsed folder a click on the full-disk button, a typed query and Enter find a file by name; a
# click on the content toggle finds a document by a word inside it too; a click on that result opens
# it with its handler (a recorder registered for .txt in the prefix).
#   caskel_search_input_test.sh BUILD_DIR [SHOT_DIR]   (SHOT_DIR: keep screenshots there)
set -u
build=$1
shots=${2:-}
# shellcheck source=tests/Drawer/caskel_test_lib.sh
. "$(dirname "$0")/../caskel_test_lib.sh"

drive_c=$WINEPREFIX/drive_c
log="$data/log.txt"
root="$drive_c/search_input"
record="$drive_c/argv_record.txt"
export ARGV_RECORD='C:\argv_record.txt'

rm -rf "$root" "$record" "$log" "$data/fileindex.bin" "$data/archindex.bin"
mkdir -p "$data" "$root/Scope"
printf 'a memo' >"$root/Scope/Quartz Memo.txt"
printf 'the word QUARTZITE is inside' >"$root/Scope/body notes.txt"
printf 'nothing' >"$root/Scope/other.txt"
printf '\xef\xbb\xbf[General]\r\nCount=1\r\nDrawerRoot=C:\\search_input\r\n[D0]\r\nName=Inbox\r\nCat=-1\r\n' >"$ini"

register_txt_recorder

# wait_row PATH SECONDS: the view shows PATH as a row within the time.
wait_row() {
  for _ in $(seq 1 $(($2 * 5))); do [ -n "$(row_of "$1")" ] && return 0; sleep 0.2; done
  echo "view now: $(view)"
  return 1
}
click_at() {  # click_at X Y [REPEAT]
  xdotool mousemove "$1" "$2"
  sleep 0.15
  xdotool click --repeat "${3:-1}" --delay 60 1
}
click_point() {  # click_point WHAT... : a point the probe gives
  local x y
  read -r x y <<<"$(probe point "$@")"
  [ -n "${x:-}" ] || { fail "no point for $*"; return 1; }
  click_at "$x" "$y"
  sleep 0.6  # past the double-click time, so the next click is not its second half
}

start_caskel
finish() {
  stop_caskel
  rm -f "$ini"
  rm -rf "$root" "$record"
  restore_txt_handler
}
trap finish EXIT
probe wait tabs=1 ms=20000 >/dev/null || fail "the drawer did not start"

geo=$(probe geometry)
read -r _ left top right bottom <<<"$(grep '^window' <<<"$geo")"
mid_y=$(( (top + bottom) / 2 ))
xdotool mousemove $((right - 11)) "$mid_y"
sleep 0.2
xdotool mousemove $((right - 10)) "$mid_y"
probe wait strip=in >/dev/null
read -r x y <<<"$(probe geometry | grep '^tab0 ' | cut -d' ' -f2-)"
xdotool mousemove "$x" "$y"
probe wait tab=0 drawer=in timer=0 >/dev/null || fail "the drawer did not open"

# Into the Scope folder, then the full-disk button: the search box takes the typed query, Enter runs it.
r=$(row_of 'C:\search_input\Scope')
[ -n "$r" ] || fail "no Scope row: $(view)"
read -r x y <<<"$(probe point row "$r" 1)"
click_at "$x" "$y" 2
wait_view 'browse=[C:\search_input\Scope]' || fail "did not browse into Scope"
sleep 0.6
click_point search 1
wait_view 'browse=[@search]' || fail "the full-disk button did not start a full-disk search"
xdotool type --delay 40 "quartz"
shot typed
sleep 0.5
[ -z "$(row_of 'C:\search_input\Scope\Quartz Memo.txt')" ] || fail "the search ran before Enter"
xdotool key Return
wait_row 'C:\search_input\Scope\Quartz Memo.txt' 90 || fail "the full-disk search did not find Quartz Memo.txt"
[ -z "$(row_of 'C:\search_input\Scope\body notes.txt')" ] || fail "the full-disk search found a name without the word"
shot full_disk

# The content toggle keeps the query: documents of the scope whose text holds it come too.
click_point search 2
wait_view 'browse=[@content]' || fail "the content toggle did not start a content search"
wait_row 'C:\search_input\Scope\body notes.txt' 90 || fail "the content search did not find body notes.txt"
[ -z "$(row_of 'C:\search_input\Scope\other.txt')" ] || fail "the content search shows a file without the word"
shot content

# A click on the result opens it.
r=$(row_of 'C:\search_input\Scope\body notes.txt')
click_point row "$r" 0
for _ in $(seq 1 200); do [ -f "$record" ] && break; sleep 0.1; done
got=$([ -f "$record" ] && tr -d '\r' <"$record")
[ "$got" = "$(printf 'T:\\argv_recorder.exe\nC:\\search_input\\Scope\\body notes.txt')" ] ||
  { fail "open: recorder got '$got'"; logtext | tail -5; }

echo "failures=$failures"
[ "$failures" -eq 0 ]
