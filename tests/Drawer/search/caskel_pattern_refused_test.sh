#!/usr/bin/env bash
# The drawer program (its test build) under Wine: a "re:" pattern typed into the search box whose
# automaton would pass the size bound is refused, and the list says so in the user's language
# (English, or Chinese under LANG=zh_CN.UTF-8) instead of showing no result; a pattern within the
# bound filters as before, and an empty box shows the items again.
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
open_tab_rows 1 0 3
click_point search 3

# "a?" 700 times: 2,100 states and ranges, past the bound of 2,000.
bomb="re:$(printf 'a?%.0s' $(seq 1 700))"
xdotool type --delay 4 "$bomb"
wait_view "rows=0 back=0 empty=[$refused]" || fail "the refused pattern is not shown as refused"
shot refused

# Emptied, then a pattern within the bound: it filters as it did.
xdotool key shift+Home BackSpace
wait_view 'rows=3' || fail "the emptied box does not show every item again"
xdotool type --delay 40 're:^a+\.txt$'
wait_view 'rows=1' || fail "an ordinary pattern did not filter"
[ -n "$(row_of 'C:\pattern_refused\aaa.txt')" ] || fail "the ordinary pattern did not keep aaa.txt: $(view)"
shot ordinary

echo "failures=$failures"
[ "$failures" -eq 0 ]
