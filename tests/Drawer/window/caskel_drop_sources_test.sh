#!/usr/bin/env bash
# The drawer program (its test build) under Wine with files dragged onto it from another program, and
# what their sources do while they are copied: names that end in a dot or a blank arrive as
# themselves; a take-back keeps the copies whose source went; a file another program is writing is
# copied; a file that changes while it is copied does not arrive; names that cannot be copied are
# skipped and named in the panel's notice.
#   caskel_drop_sources_test.sh BUILD_DIR [SHOT_DIR]   (SHOT_DIR: keep screenshots there)
# shellcheck source=tests/Drawer/window/drop_test_lib.sh
. "$(dirname "$0")/drop_test_lib.sh" "$@"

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
wine 'T:\caskel_probe.exe' write 'C:\drop_bulk\download.log' 120000 </dev/null >"$env/writer.out" 2>/dev/null &
writer=$!
for _ in $(seq 1 200); do grep -q writing "$env/writer.out" 2>/dev/null && break; sleep 0.1; done
grep -q writing "$env/writer.out" || fail "the writer did not open the file"
drag 'C:\drop_bulk\download.log'
wait_log 'drop copied=1 of 1 into C:\drawer_drop' || fail "the file open for writing was not copied"
cmp -s "$src/download.log" "$root/download.log" || fail "download.log arrived as '$(cat "$root/download.log" 2>/dev/null)'"
probe release >/dev/null
wait "$writer"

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
probe release >/dev/null
wait "$holder"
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
