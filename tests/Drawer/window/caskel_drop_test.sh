#!/usr/bin/env bash
# The drawer program (its test build) under Wine with files dragged onto it from another program:
# the copy runs beside the window, which keeps answering the pointer and shows the progress strip
# while a test hook holds the copy; a drawer closed in the middle of a copy keeps what was copied
# whole, and one replaced in the middle of a large file cancels that file and removes what it wrote;
# the drawer's own folder dropped onto it is not copied into itself; a hard stop in the middle of a
# copy leaves only temporary names, which the next start removes; a take-back keeps the copies whose
# source went; a file another program is writing is copied; a file that changes while it is copied does
# not arrive; names that cannot be copied are skipped and named in the panel's notice.
#   caskel_drop_test.sh BUILD_DIR [SHOT_DIR]   (SHOT_DIR: keep screenshots there)
# shellcheck source=tests/Drawer/caskel_test_lib.sh
. "$(dirname "$0")/../caskel_test_lib.sh" "$@"

root="$drive_c/drawer_drop"
src="$drive_c/drop_bulk"
hold=$((0x8000 + 180))  # kTestHookHoldDrops
hold_bytes=$((0x8000 + 182))  # kTestHookHoldDropBytes

rm -rf "$root" "$src" "$log"
mkdir -p "$root" "$src/bulk"
made+=("$root" "$src")
for i in $(seq 1 40); do printf 'bulk %d' "$i" >"$src/bulk/file$i.txt"; done
printf 'one' >"$src/one.txt"
printf '\xef\xbb\xbf[General]\r\nCount=1\r\nDrawerRoot=C:\\drawer_drop\r\n[D0]\r\nName=Inbox\r\nCat=-1\r\n' >"$ini"

start_caskel
wait_started 1
read_geometry

count() { find "$1" -maxdepth 1 -type f 2>/dev/null | wc -l; }
leftovers() { find "$root" -maxdepth 1 -name '.caskel-copy-*' | wc -l; }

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

# Names that end in a dot or a blank, dropped beside the names they would be trimmed to, arrive as
# themselves, byte for byte, and the drawer lists them.
mkdir -p "$src/look/foo."
printf 'rep' >"$src/look/rep"
printf 'rep with a dot' >"$src/look/rep."
printf 'x' >"$src/look/foo./x"
printf 'x with a dot' >"$src/look/foo./x."
printf 'z' >"$src/look/foo./z "
printf 'ok' >"$src/look/foo./ok.txt"
drag 'C:\drop_bulk\look\rep.' 'C:\drop_bulk\look\rep' 'C:\drop_bulk\look\foo.'
wait_log 'drop copied=3 of 3 into C:\drawer_drop' || fail "the look-alike names were not copied"
for f in rep rep. foo./x foo./x. 'foo./z ' foo./ok.txt; do
  cmp -s "$src/look/$f" "$root/$f" || fail "'$f' arrived as '$(cat "$root/$f" 2>/dev/null)'"
done

# A folder's copy held while its source is removed, then let go: the take-back keeps the files copied
# whole, as the only copies left, and says so.
mkdir -p "$src/gone"
for i in 1 2 3 4 5 6; do printf 'gone %d' "$i" >"$src/gone/g$i.txt"; done
probe post "$hold" 2 >/dev/null
drag 'C:\drop_bulk\gone'
wait_log 'drop held after 2 files' || fail "the copy of the folder to be removed was not held"
rm -rf "$src/gone"
probe post "$hold" 0 >/dev/null
wait_log 'drop copy kept 2 files whose source changed or went, path=C:\drop_bulk\gone as C:\drawer_drop\gone' ||
  fail "no line for the kept copies"
[ "$(count "$root/gone")" -eq 2 ] || fail "the take-back kept $(count "$root/gone") of the 2 copies: $(ls -A "$root/gone" 2>/dev/null)"
for f in "$root/gone"/g*.txt; do
  n=$(basename "$f" .txt); [ "$(cat "$f")" = "gone ${n#g}" ] || fail "$f holds '$(cat "$f")'"
done

# A file another program is writing (open for writing, sharing reads and writes) is copied as it stands.
printf 'written so far' >"$src/download.log"
wine 'T:\caskel_probe.exe' write 'C:\drop_bulk\download.log' 15000 </dev/null >"$env/writer.out" 2>/dev/null &
writer=$!
for _ in $(seq 1 200); do grep -q writing "$env/writer.out" 2>/dev/null && break; sleep 0.1; done
grep -q writing "$env/writer.out" || fail "the writer did not open the file"
drag 'C:\drop_bulk\download.log'
wait_log 'drop copied=1 of 1 into C:\drawer_drop' || fail "the file open for writing was not copied"
cmp -s "$src/download.log" "$root/download.log" || fail "download.log arrived as '$(cat "$root/download.log" 2>/dev/null)'"
kill "$writer" 2>/dev/null

# A file that is cut short, rewritten in place or grown while it is copied does not arrive: its temporary
# goes, and the drop says so.
for change in truncate rewrite append; do
  head -c $((8 << 20)) /dev/zero >"$src/big.bin"
  : >"$log"
  probe post "$hold_bytes" 2 >/dev/null
  drag 'C:\drop_bulk\big.bin'
  if ! wait_log 'drop held after 2 MiB of C:\drop_bulk\big.bin'; then
    fail "$change: the copy was not held"
    continue
  fi
  case $change in
    truncate) truncate -s $((1 << 20)) "$src/big.bin" ;;
    rewrite) head -c $((8 << 20)) /dev/urandom | dd of="$src/big.bin" conv=notrunc status=none ;;
    append) head -c $((1 << 20)) /dev/zero >>"$src/big.bin" ;;
  esac
  probe post "$hold_bytes" 0 >/dev/null
  wait_log 'drop copied=0 of 1 into C:\drawer_drop' || fail "$change: no drop line"
  logtext | grep -qF 'drop source changed during its copy path=C:\drop_bulk\big.bin' || fail "$change: no line for the change"
  [ -e "$root/big.bin" ] && fail "$change: big.bin arrived with $(stat -c %s "$root/big.bin") bytes"
  [ "$(leftovers)" -eq 0 ] || fail "$change: temporary names left: $(ls -A "$root")"
done

# Names that cannot be copied are said in one notice, and the rest of their folder is copied: a name
# that differs from another only in case, the reserved names NUL and COM1, a file another program
# holds sharing nothing.
mkdir -p "$src/mixed"
printf 'lower' >"$src/mixed/case.txt"
printf 'upper' >"$src/mixed/CASE.txt"
printf 'keep' >"$src/mixed/keep.txt"
printf 'held' >"$src/mixed/held.txt"
printf 'nul' >"$src/mixed/NUL"
printf 'com' >"$src/mixed/COM1"
wine 'T:\caskel_probe.exe' hold 'C:\drop_bulk\mixed\held.txt' 60000 </dev/null >"$env/holder.out" 2>/dev/null &
holder=$!
for _ in $(seq 1 200); do grep -q held "$env/holder.out" 2>/dev/null && break; sleep 0.1; done
grep -q held "$env/holder.out" || fail "the holder did not open the file"
: >"$log"
drag 'C:\drop_bulk\mixed'
wait_log 'drop copied=1 of 1 into C:\drawer_drop' || fail "the folder with names that cannot be copied was not copied"
kill "$holder" 2>/dev/null
[ "$(cat "$root/mixed/keep.txt" 2>/dev/null)" = "keep" ] || fail "keep.txt was not copied: $(ls -A "$root/mixed" 2>/dev/null)"
[ -e "$root/mixed/held.txt" ] && fail "the held file was copied"
wait_log 'notice: ' || fail "no notice of the names not copied"
logtext | grep -F -e 'drop copy skipped' -e 'notice: '
skipped() { logtext | grep -cF "drop copy skipped err=$1 name=mixed\\$2"; }
[ "$(skipped 32 held.txt)" -eq 1 ] || fail "the held file was not named"
[ $(($(skipped 80 case.txt) + $(skipped 80 CASE.txt))) -eq 1 ] || fail "the case twin was not named once"
for name in NUL COM1; do
  [ -e "$root/mixed/$name" ] || logtext | grep -qE "drop copy skipped err=[0-9]+ name=mixed\\\\$name\$" ||
    fail "$name was neither copied nor named"
done
n=$(logtext | grep -cF 'drop copy skipped')
logtext | grep -qF "notice: $n not copied: mixed\\" || fail "the notice does not name the $n names not copied"
expect "after the drop" notice=1
shot drop-notice

echo "failures=$failures"
[ "$failures" -eq 0 ]
