#!/usr/bin/env bash
# The drawer program (its test build) under Wine, searching as a user would with xdotool: from a
# browsed folder a click on the full-disk button, a typed query and Enter find a file by name; a
# click on the content toggle finds a document by a word inside it too; a click on that result opens
# it with its handler (a recorder registered for .txt in the prefix).
#   caskel_search_input_test.sh BUILD_DIR [SHOT_DIR]   (SHOT_DIR: keep screenshots there)
# shellcheck source=tests/Drawer/caskel_test_lib.sh
. "$(dirname "$0")/../caskel_test_lib.sh" "$@"

root="$drive_c/search_input"

rm -rf "$root" "$log" "$data/fileindex.bin" "$data/archindex.bin"
mkdir -p "$root/Scope"
made+=("$root")
printf 'a memo' >"$root/Scope/Quartz Memo.txt"
printf 'the word QUARTZITE is inside' >"$root/Scope/body notes.txt"
printf 'nothing' >"$root/Scope/other.txt"
printf '\xef\xbb\xbf[General]\r\nCount=1\r\nDrawerRoot=C:\\search_input\r\n[D0]\r\nName=Inbox\r\nCat=-1\r\n' >"$ini"

register_txt_recorder
cleanup() { restore_txt_handler; }

start_caskel
wait_started 1
read_geometry
open_drawer

# Into the Scope folder, then the full-disk button: the search box takes the typed query, Enter runs it.
r=$(wait_row 'C:\search_input\Scope')
[ -n "$r" ] || fail "no Scope row: $(view)"
click_point -2 row "$r" 1
wait_view 'browse=[C:\search_input\Scope]' || fail "did not browse into Scope"
click_point search 1
wait_view 'browse=[@search]' || fail "the full-disk button did not start a full-disk search"
xdotool type --delay 40 "quartz"
shot typed
sleep 0.5
[ -z "$(row_of 'C:\search_input\Scope\Quartz Memo.txt')" ] || fail "the search ran before Enter"
xdotool key Return
wait_row 'C:\search_input\Scope\Quartz Memo.txt' 90 >/dev/null || fail "the full-disk search did not find Quartz Memo.txt"
[ -z "$(row_of 'C:\search_input\Scope\body notes.txt')" ] || fail "the full-disk search found a name without the word"
shot full_disk

# The content toggle keeps the query: documents of the scope whose text holds it come too.
click_point search 2
wait_view 'browse=[@content]' || fail "the content toggle did not start a content search"
wait_row 'C:\search_input\Scope\body notes.txt' 90 >/dev/null || fail "the content search did not find body notes.txt"
[ -z "$(row_of 'C:\search_input\Scope\other.txt')" ] || fail "the content search shows a file without the word"
shot content

# A click on the result opens it.
r=$(row_of 'C:\search_input\Scope\body notes.txt')
opened click_point row "$r" 0
[ "$got" = "$(printf 'T:\\argv_recorder.exe\nC:\\search_input\\Scope\\body notes.txt')" ] ||
  { fail "open: recorder got '$got'"; logtext | tail -5; }

echo "failures=$failures"
[ "$failures" -eq 0 ]
