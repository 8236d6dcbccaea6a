#!/usr/bin/env bash
# The drawer program (its test build) under Wine with files dragged onto it from another program:
# the copy runs beside the window, which keeps answering the pointer and shows the progress strip
# while a test hook holds the copy; a drawer closed in the middle of a copy keeps what was copied
# whole, and one replaced in the middle of a large file cancels that file and removes what it wrote;
# the drawer's own folder dropped onto it is not copied into itself; a hard stop in the middle of a
# copy leaves only temporary names, which the next start removes. (What the sources of a drop do
# while they are copied: caskel_drop_sources_test.)
#   caskel_drop_test.sh BUILD_DIR [SHOT_DIR]   (SHOT_DIR: keep screenshots there)
# shellcheck source=tests/Drawer/window/drop_test_lib.sh
. "$(dirname "$0")/drop_test_lib.sh" "$@"
mkdir -p "$src/bulk"
for i in $(seq 1 40); do printf 'bulk %d' "$i" >"$src/bulk/file$i.txt"; done
printf 'one' >"$src/one.txt"

# The first drag after the start opens the first drawer for the first time and is dropped. The copy
# is held after its third file: the window answers, the strip shows, the panel retracts when the
# pointer leaves and opens again under it. Until the folder is whole it lies under a temporary name.
probe post "$hold" 3 >/dev/null
drag 'C:\drop_bulk\bulk' 'C:\drop_bulk\one.txt'
wait_log 'drop held after 3 files' || fail "the copy was not held"
got=$(probe drops)
[ "$got" = "copying=1 done=0 total=2" ] || fail "while held: drops '$got'"
shot held
xdotool mousemove 100 100
probe wait drawer=out timer=0 >/dev/null || fail "the panel did not retract during the copy"
reveal_strip || fail "the strip did not come out during the copy"
[ -e "$root/bulk" ] && fail "the folder took its name before it was whole"
[ "$(leftovers)" -eq 1 ] || fail "held after 3 files, $(leftovers) temporary names"
[ "$(count "$root"/.caskel-copy-*)" -eq 3 ] || fail "held after 3 files, the folder has $(count "$root"/.caskel-copy-*)"
probe post "$hold" 0 >/dev/null
wait_log 'drop copied=2 of 2 into C:\drawer_drop' || fail "no drop line"
[ "$(count "$root/bulk")" -eq 40 ] || fail "the folder copy has $(count "$root/bulk") files"
[ "$(cat "$root/one.txt" 2>/dev/null)" = "one" ] || fail "one.txt was not copied"
got=$(probe drops)
[ "$got" = "copying=0 done=0 total=0" ] || fail "after the copy: drops '$got'"

# The drawer folder dropped onto its own drawer: refused, nothing nests inside it.
drag 'C:\drawer_drop'
wait_log 'drop refused target=C:\drawer_drop lies in C:\drawer_drop' || fail "no refusal line"
[ -e "$root/drawer_drop" ] && fail "the drawer folder was copied into itself"

# Closing the drawer while a folder's copy is held: it stops, and the folder in hand, whose source is
# still as it was, is taken back: a folder is whole or absent.
probe post "$hold" 2 >/dev/null
drag 'C:\drop_bulk\bulk'
wait_log 'drop held after 2 files' || fail "the second copy was not held"
stop_caskel
wait_log 'drop copy stopped copied=0 of 1 files=0 into C:\drawer_drop' 10 || fail "no stop line"
[ -e "$root/bulk (2)" ] && fail "the stopped folder copy left bulk (2) with $(count "$root/bulk (2)") files"
[ "$(leftovers)" -eq 0 ] || fail "the stopped copy left temporary names: $(ls -A "$root")"
logtext | grep -F 'still running at exit' && fail "the exit did not wait for the copy"

# A second start replaces a drawer that is inside a large file's copy: the file in hand is cancelled and
# what it wrote removed; the file copied whole before it stays.
head -c $((64 << 20)) /dev/zero >"$src/large.bin"
start_caskel
wait_started 1
read_geometry
probe post "$hold_bytes" 2 >/dev/null
drag 'C:\drop_bulk\one.txt' 'C:\drop_bulk\large.bin'
if wait_log 'drop held after 2 MiB of C:\drop_bulk\large.bin'; then
  [ -e "$root/large.bin" ] && fail "large.bin took its name before it was whole"
  [ "$(leftovers)" -eq 1 ] || fail "no part of large.bin was written under a temporary name while held"
  first=$caskel
  start_caskel
  wait "$first" 2>/dev/null
  wait_log 'drop copy stopped copied=1 of 2 files=1 into C:\drawer_drop' 10 || fail "no stop line for large.bin"
  [ -e "$root/large.bin" ] && fail "the cancelled large.bin was left behind ($(stat -c %s "$root/large.bin") bytes)"
  [ "$(cat "$root/one (2).txt" 2>/dev/null)" = "one" ] || fail "one.txt copied before large.bin did not stay"
  logtext | grep -F 'still running at exit' && fail "the replaced drawer did not wait for the copy"
  probe wait "tabs=1" ms=20000 >/dev/null || fail "the second start did not come up"
else
  fail "the large file's copy was not held"
fi

# A hard stop inside a large file's copy, and one inside a folder's copy: nothing of either lies under a
# name the drawer lists, and the next start removes the temporary names, with a line each.
: >"$log"
probe post "$hold_bytes" 3 >/dev/null
drag 'C:\drop_bulk\large.bin'
wait_log 'drop held after 3 MiB of C:\drop_bulk\large.bin' || fail "the large file's copy was not held before the kill"
kill_caskel
[ -e "$root/large.bin" ] && fail "the killed copy left large.bin ($(stat -c %s "$root/large.bin") bytes)"
[ "$(leftovers)" -eq 1 ] || fail "the killed file copy left $(leftovers) temporary names"
start_caskel
wait_started 1
wait_log 'drop copy leftover removed C:\drawer_drop\.caskel-copy-' || fail "no line for the file's leftover"
[ "$(leftovers)" -eq 0 ] || fail "the start left temporary names: $(ls -A "$root")"
read_geometry
probe post "$hold" 5 >/dev/null
drag 'C:\drop_bulk\bulk'
wait_log 'drop held after 5 files' || fail "the folder copy was not held before the kill"
kill_caskel
[ -e "$root/bulk (2)" ] && fail "the killed folder copy left bulk (2) with $(count "$root/bulk (2)") files"
[ "$(leftovers)" -eq 1 ] || fail "the killed folder copy left $(leftovers) temporary names"
start_caskel
wait_started 1
lines() { logtext | grep -cF 'drop copy leftover removed C:\drawer_drop\.caskel-copy-'; }
for _ in $(seq 1 200); do [ "$(lines)" -ge 2 ] && break; sleep 0.1; done
[ "$(lines)" -eq 2 ] || fail "wanted a leftover line for each kill: $(logtext | grep -F leftover)"
[ "$(leftovers)" -eq 0 ] || fail "the start left temporary names: $(ls -A "$root")"
cmp -s "$src/bulk/file1.txt" "$root/bulk/file1.txt" || fail "the folder copied whole before changed"

echo "failures=$failures"
[ "$failures" -eq 0 ]
