#!/usr/bin/env bash
# The drawer program (its test build) under Wine: a "re:" pattern typed into the search box whose
# automaton would pass the size bound is refused, and the list says so in the user's language
# (English, or Chinese under LANG=zh_CN.UTF-8) instead of showing no result; a pattern within the
# bound filters as before.
#   caskel_pattern_refused_test.sh BUILD_DIR [SHOT_DIR]   (SHOT_DIR: keep screenshots there)
# shellcheck source=tests/Drawer/caskel_test_lib.sh
. "$(dirname "$0")/../caskel_test_lib.sh" "$@"

case "${LC_ALL:-}" in
  zh_CN*) refused='re: 模式过长，无法搜索';;
  *) refused='re: pattern too long to search';;
esac

root="$drive_c/pattern_refused"
rm -rf "$root" "$log"
mkdir -p "$root"
made+=("$root")
for n in alpha.txt beta.txt aaa.txt; do printf 'x' >"$root/$n"; done
printf '\xef\xbb\xbf[General]\r\nCount=1\r\nDrawerRoot=C:\\pattern_refused\r\n[D0]\r\nName=Inbox\r\nCat=-1\r\n' >"$ini"

start_caskel
wait_started 1
read_geometry
open_drawer
wait_view 'rows=3' || fail "the drawer does not list its 3 items"
click_point search 3

# A pattern within the bound filters as it did; Escape leaves the search with every item shown.
xdotool type --delay 40 're:^a+\.txt$'
wait_view 'rows=1' || fail "an ordinary pattern did not filter"
[ -n "$(row_of 'C:\pattern_refused\aaa.txt')" ] || fail "the ordinary pattern did not keep aaa.txt: $(view)"
shot ordinary
xdotool key Escape
wait_view 'rows=3' || fail "leaving the search does not show every item again"

# "\s" 500 times: 500 states of 4 ranges each, past the bound of 2,000. The box takes a long query's
# keys slower than they are typed: the view is awaited for up to two minutes.
click_point search 3
xdotool type --delay 12 "re:$(printf '\\s%.0s' $(seq 1 500))"
for _ in $(seq 1 120); do
  case "$(view | head -1)" in *"rows=0 back=0 empty=[$refused]"*) break;; esac
  sleep 1
done
case "$(view | head -1)" in *"rows=0 back=0 empty=[$refused]"*) ;; *) fail "the refused pattern is not shown as refused: $(view)";; esac
shot refused

echo "failures=$failures"
[ "$failures" -eq 0 ]
