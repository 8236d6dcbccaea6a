#!/usr/bin/env bash
# The drawer program (its test build) under Wine with files dragged onto it from another program:
# the copy runs beside the window, which keeps answering the pointer and shows the progress strip
# while a test hook holds the copy; a drawer closed in the middle of a copy stops after the file in
# hand and keeps what was copied; the drawer's own folder dropped onto it is not copied into itself.
#   caskel_drop_test.sh BUILD_DIR [SHOT_DIR]   (SHOT_DIR: keep screenshots there)
set -u
build=$1
shots=${2:-}
# shellcheck source=tests/Drawer/caskel_test_lib.sh
. "$(dirname "$0")/../caskel_test_lib.sh"

drive_c=$WINEPREFIX/drive_c
log="$data/log.txt"
root="$drive_c/drawer_drop"
src="$drive_c/drop_bulk"
hold=$((0x8000 + 180))  # kTestHookHoldDrops

rm -rf "$root" "$src" "$log"
mkdir -p "$data" "$root" "$src/bulk"
for i in $(seq 1 40); do printf 'bulk %d' "$i" >"$src/bulk/file$i.txt"; done
printf 'one' >"$src/one.txt"
printf '\xef\xbb\xbf[General]\r\nCount=1\r\nDrawerRoot=C:\\drawer_drop\r\n[D0]\r\nName=Inbox\r\nCat=-1\r\n' >"$ini"

logtext() { iconv -f UTF-16LE -t UTF-8 "$log" 2>/dev/null | tr -d '\r'; }
wait_log() {  # wait_log TEXT [TENTHS]: the log holds TEXT within TENTHS of a second (default 200)
  for _ in $(seq 1 "${2:-200}"); do logtext | grep -qF -- "$1" && return 0; sleep 0.1; done
  echo "log now:"
  logtext | tail -5
  return 1
}

start_caskel
finish() {
  stop_caskel
  rm -f "$ini"
  rm -rf "$root" "$src"
}
trap finish EXIT
probe wait tabs=1 ms=20000 >/dev/null || fail "the drawer did not start"
geo=$(probe geometry)
read -r _ _ top right bottom <<<"$(grep '^window' <<<"$geo")"
mid_y=$(( (top + bottom) / 2 ))

# drag PATH... : an OLE drag from another program, dropped on the first drawer's body.
drag() {
  xdotool mousemove 100 100
  probe wait drawer=out >/dev/null
  xdotool mousedown 1
  wine 'T:\drag_files.exe' "$@" </dev/null >"$env/drag.out" 2>/dev/null &
  local drag=$! x y
  for _ in $(seq 1 300); do grep -q dragging "$env/drag.out" 2>/dev/null && break; sleep 0.1; done
  grep -q dragging "$env/drag.out" 2>/dev/null || fail "the drag did not begin"
  sleep 0.3
  for step in 300 500 700 900 1000 1100 1200; do xdotool mousemove "$step" "$mid_y"; sleep 0.15; done
  xdotool mousemove $((right - 10)) "$mid_y"
  probe wait tab=0 drawer=in ms=10000 >/dev/null || fail "dragging over the strip did not open the first drawer"
  xdotool mousemove $((right - 100)) "$mid_y"
  sleep 0.5
  shot "drag$#"
  xdotool mouseup 1
  for _ in $(seq 1 100); do kill -0 $drag 2>/dev/null || break; sleep 0.1; done
  kill $drag 2>/dev/null
  echo "drag: $(tr -d '\r' <"$env/drag.out" | tr '\n' ' ')"
}
# The first drawer opened once by the pointer before any drag: the first drag after the start,
# which opens it for the first time, is not dropped under Wine.
xdotool mousemove $((right - 11)) "$mid_y"
sleep 0.2
xdotool mousemove $((right - 10)) "$mid_y"
probe wait strip=in >/dev/null
read -r x y <<<"$(probe geometry | grep '^tab0 ' | cut -d' ' -f2-)"
xdotool mousemove "$x" "$y"
probe wait tab=0 drawer=in timer=0 >/dev/null || fail "drawer 0 did not open"
count() { find "$1" -maxdepth 1 -type f 2>/dev/null | wc -l; }

# The copy is held after its third file: the window answers, the strip shows, the panel retracts
# when the pointer leaves and opens again under it.
probe post "$hold" 3 >/dev/null
drag 'C:\drop_bulk\bulk' 'C:\drop_bulk\one.txt'
wait_log 'drop held after 3 files' || fail "the copy was not held"
got=$(probe drops)
[ "$got" = "copying=1 done=0 total=2" ] || fail "while held: drops '$got'"
shot held
xdotool mousemove 100 100
probe wait drawer=out timer=0 >/dev/null || fail "the panel did not retract during the copy"
xdotool mousemove $((right - 11)) "$mid_y"
sleep 0.2
xdotool mousemove $((right - 10)) "$mid_y"
probe wait strip=in >/dev/null || fail "the strip did not come out during the copy"
[ "$(count "$root/bulk")" -eq 3 ] || fail "held after 3 files, the folder has $(count "$root/bulk")"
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

# Closing the drawer while a copy is held: it stops after the file in hand, what was copied stays.
probe post "$hold" 2 >/dev/null
drag 'C:\drop_bulk\bulk'
wait_log 'drop held after 2 files' || fail "the second copy was not held"
stop_caskel
wait_log 'drop copy stopped copied=0 of 1 files=2 into C:\drawer_drop' 10 || fail "no stop line"
[ "$(count "$root/bulk (2)")" -eq 2 ] || fail "the stopped copy kept $(count "$root/bulk (2)") files"
logtext | grep -F 'still running at exit' && fail "the exit did not wait for the copy"

echo "failures=$failures"
[ "$failures" -eq 0 ]
