#!/usr/bin/env bash
# The drawer program (its test build) under Wine, acting on items as a user would with xdotool:
# a click on a .txt row opens it with its handler (a recorder registered for .txt in the prefix) and
# retracts the panel; a file nothing opens is logged and the panel stays; a double click browses into
# a folder, the toolbar goes back and up to This PC; the corner button and the context menu hand the
# drawer folder and an item to the RevealTemplate program; an OLE drag of files from another program
# onto the panel copies them into the drawer folder under free names; a name holding "%USERNAME%"
# opens as listed, and a template program in a folder with blanks gets each odd name as one argument.
#   caskel_items_test.sh BUILD_DIR [SHOT_DIR]   (SHOT_DIR: keep screenshots there)
set -u
build=$1
shots=${2:-}
# shellcheck source=tests/Drawer/caskel_test_lib.sh
. "$(dirname "$0")/../caskel_test_lib.sh"
if [ -n "${LANG:-}" ] && [ -z "${LC_ALL:-}" ]; then export LC_ALL="$LANG"; fi

drive_c=$WINEPREFIX/drive_c
log="$data/log.txt"
root="$drive_c/drawer_items"
src="$drive_c/drop_source"
record="$drive_c/argv_record.txt"
export ARGV_RECORD='C:\argv_record.txt'

rm -rf "$root" "$src" "$record" "$log"
mkdir -p "$data" "$root/Fixture/inner" "$src"
printf 'old note' >"$root/note.txt"
printf 'x' >"$root/data.nothing"
printf 'a' >"$root/Fixture/a.txt"
printf 'b' >"$root/Fixture/b.txt"
printf 'dropped note' >"$src/note.txt"
printf 'fresh' >"$src/fresh.txt"
printf '\xef\xbb\xbf[General]\r\nCount=1\r\nDrawerRoot=C:\\drawer_items\r\n[D0]\r\nName=Inbox\r\nCat=-1\r\n' >"$ini"

# The recorder opens .txt files; RevealTemplate starts it for the file manager. Wine's shell reads
# associations from the machine's classes only (HKCR does not merge the user's), so the prefix's
# HKCR gets them, and its old value comes back at the end.
register_txt_recorder
wine reg add 'HKCU\Software\Orvella' /v RevealTemplate /d '"T:\argv_recorder.exe" --reveal "{file}" {dir}' /f \
  </dev/null >/dev/null 2>&1

recorded() {  # waits for the recorder's output, prints it and removes it
  for _ in $(seq 1 200); do [ -f "$record" ] && break; sleep 0.1; done
  [ -f "$record" ] && { tr -d '\r' <"$record"; rm -f "$record"; }
}
wait_log() {  # wait_log TEXT : the log holds TEXT within 10 s
  for _ in $(seq 1 100); do logtext | grep -qF -- "$1" && return 0; sleep 0.1; done
  return 1
}
click_row() {  # click_row ROW PART [REPEAT]
  local x y
  read -r x y <<<"$(probe point row "$1" "$2")"
  [ -n "${x:-}" ] || { fail "no point for row $1 part $2"; return 1; }
  xdotool mousemove "$x" "$y"
  sleep 0.15
  xdotool click --repeat "${3:-1}" --delay 60 1
}
click_toolbar() {
  local x y
  read -r x y <<<"$(probe point toolbar "$1")"
  [ -n "${x:-}" ] || { fail "no toolbar button $1"; return 1; }
  xdotool mousemove "$x" "$y"
  sleep 0.15
  xdotool click 1
  sleep 0.6  # past the double-click time, so the next click is not its second half
}

start_caskel
finish() {
  stop_caskel
  rm -f "$ini"
  rm -rf "$root" "$src" "$record" "$drive_c/Program Files/Rec Tool"
  restore_txt_handler
  wine reg delete 'HKCU\Software\Orvella' /v RevealTemplate /f </dev/null >/dev/null 2>&1
}
trap finish EXIT
probe wait tabs=1 ms=20000 >/dev/null || fail "the drawer did not start"

geo=$(probe geometry)
read -r _ left top right bottom <<<"$(grep '^window' <<<"$geo")"
mid_y=$(( (top + bottom) / 2 ))
open_drawer() {
  xdotool mousemove $((right - 11)) "$mid_y"
  sleep 0.2
  xdotool mousemove $((right - 10)) "$mid_y"
  probe wait strip=in >/dev/null
  local x y
  read -r x y <<<"$(probe geometry | grep '^tab0 ' | cut -d' ' -f2-)"
  xdotool mousemove "$x" "$y"
  probe wait tab=0 drawer=in timer=0 >/dev/null || fail "drawer 0 did not open"
}

# A click on the .txt row's icon opens it with the registered handler and retracts the panel.
open_drawer
shot open
r=$(row_of 'C:\drawer_items\note.txt')
[ -n "$r" ] || fail "no note.txt row: $(view)"
click_row "$r" 0
got=$(recorded)
[ "$got" = "$(printf 'T:\\argv_recorder.exe\nC:\\drawer_items\\note.txt')" ] || fail "open: recorder got '$got'"
probe wait drawer=out timer=0 >/dev/null || fail "the panel stayed after a successful open"
logtext | grep 'open failed' && fail "a successful open was logged as failed"

# A file nothing opens: logged with the shell's error, and the panel stays open.
xdotool mousemove 100 100
probe wait drawer=out >/dev/null
open_drawer
r=$(row_of 'C:\drawer_items\data.nothing')
click_row "$r" 0
wait_log 'open failed err=31 path=C:\drawer_items\data.nothing' || fail "no open-failure line"
probe wait drawer=in ms=2000 >/dev/null || fail "the panel retracted after a failed open"
sleep 0.6

# A double click on the folder browses into it; again into its subfolder.
r=$(row_of 'C:\drawer_items\Fixture')
click_row "$r" 1 2
wait_view 'browse=[C:\drawer_items\Fixture] rows=3 back=0' || fail "did not browse into Fixture"
[ "$(view | sed -n 2p)" = '0 [C:\drawer_items\Fixture\inner]' ] || fail "the folder does not come first: $(view)"
shot browse
sleep 0.6
click_row 0 1 2
wait_view 'browse=[C:\drawer_items\Fixture\inner] rows=0 back=1' || fail "did not browse into inner"
sleep 0.6

# Back, then up three times to This PC.
click_toolbar 1
wait_view 'browse=[C:\drawer_items\Fixture] rows=3 back=0' || fail "back did not return to Fixture"
click_toolbar 2
wait_view 'browse=[C:\drawer_items] rows=3 back=1' || fail "up did not reach the drawer folder"
click_toolbar 2
wait_view 'browse=[C:\] ' || fail "up did not reach C:\\"
click_toolbar 2
wait_view 'browse=[::ThisPC] ' || fail "up did not reach This PC"
[ "$(view | sed -n 2p)" = '0 [::QuickAccess]' ] || fail "This PC does not start with Quick access: $(view | head -3)"
shot thispc
click_toolbar 3
wait_view 'browse=[] ' || fail "the browser was not left"

# The corner button opens the drawer folder with the template's program and the folder alone.
read -r x y <<<"$(probe point folder)"
if [ -z "${x:-}" ]; then
  fail "no open-folder button"
else
  xdotool mousemove "$x" "$y"
  sleep 0.15
  xdotool click 1
  got=$(recorded)
  [ "$got" = "$(printf 'T:\\argv_recorder.exe\nC:\\drawer_items')" ] || fail "open folder: recorder got '$got'"
  wait_log 'reveal exe=[argv_recorder.exe] cmd=["T:\argv_recorder.exe" "C:\drawer_items"]' || fail "no reveal line"
  wait_log 'reveal launch pid=' || fail "no launch line"
fi
sleep 0.6

# The context menu's own command reveals the item through the template.
r=$(row_of 'C:\drawer_items\note.txt')
read -r x y <<<"$(probe point row "$r" 1)"
xdotool mousemove "$x" "$y"
sleep 0.15
xdotool click 3
probe wait menu=1 menuwindow=1 >/dev/null || fail "no context menu"
shot menu
xdotool key Down Right Down Return
got=$(recorded)
want=$(printf 'T:\\argv_recorder.exe\n--reveal\nC:\\drawer_items\\note.txt\nC:\\drawer_items')
[ "$got" = "$want" ] || fail "reveal: recorder got '$got'"
probe wait menu=0 >/dev/null

# An OLE drag from another program: the panel opens under it, the clashing name gets "(2)",
# nothing is overwritten.
xdotool mousemove 100 100
probe wait drawer=out >/dev/null
xdotool mousedown 1
wine 'T:\drag_files.exe' 'C:\drop_source\note.txt' 'C:\drop_source\fresh.txt' </dev/null >"$env/drag.out" 2>/dev/null &
drag=$!
for _ in $(seq 1 300); do grep -q dragging "$env/drag.out" 2>/dev/null && break; sleep 0.1; done
grep -q dragging "$env/drag.out" 2>/dev/null || fail "the drag did not begin"
sleep 0.3
for step in 300 500 700 900 1000 1100 1200; do xdotool mousemove "$step" "$mid_y"; sleep 0.15; done
xdotool mousemove $((right - 10)) "$mid_y"
probe wait tab=0 ms=10000 >/dev/null || fail "dragging over the strip did not open the first drawer"
read -r x y <<<"$(probe point row 0 1)"
xdotool mousemove "${x:-$((right - 100))}" "${y:-$mid_y}"
sleep 0.5
shot dragging
xdotool mouseup 1
for _ in $(seq 1 100); do kill -0 $drag 2>/dev/null || break; sleep 0.1; done
kill $drag 2>/dev/null
echo "drag: $(tr -d '\r' <"$env/drag.out" | tr '\n' ' ')"
wait_log 'drop copied=2 of 2 into C:\drawer_items' || fail "no drop line"
[ "$(cat "$root/note.txt" 2>/dev/null)" = "old note" ] || fail "the drawer's note.txt changed"
[ "$(cat "$root/note (2).txt" 2>/dev/null)" = "dropped note" ] || fail "the dropped note is not note (2).txt"
[ "$(cat "$root/fresh.txt" 2>/dev/null)" = "fresh" ] || fail "fresh.txt was not copied"
[ "$(cat "$src/note.txt" 2>/dev/null)" = "dropped note" ] || fail "the dragged file changed"

# A row dragged out of the panel reaches another program as the shell's file list; the drawer
# rescans afterwards.
wine 'T:\drop_catcher.exe' 100 100 300 300 </dev/null >"$env/catch.out" 2>/dev/null &
catcher=$!
for _ in $(seq 1 100); do grep -q ready "$env/catch.out" 2>/dev/null && break; sleep 0.1; done
open_drawer
r=$(row_of 'C:\drawer_items\fresh.txt')
read -r x y <<<"$(probe point row "${r:-0}" 0)"
xdotool mousemove "$x" "$y"
sleep 0.2
xdotool mousedown 1
for step in 4 12 30 80 200 400; do xdotool mousemove $((x - step)) "$y"; sleep 0.1; done
xdotool mousemove 250 250
sleep 0.5
xdotool mouseup 1
for _ in $(seq 1 100); do kill -0 $catcher 2>/dev/null || break; sleep 0.1; done
kill $catcher 2>/dev/null
got=$(tr -d '\r' <"$env/catch.out" | grep -v ready)
[ "$got" = 'C:\drawer_items\fresh.txt' ] || fail "drag out: the other program got '$got'"

# Names that the shell or a command line could turn into other files or more arguments: a click
# opens exactly the file, the template's program in a folder with blanks gets each path as one
# argument.
for name in '%USERNAME%.txt' '%PATH%.txt' 'note --exec=evil.txt' '报告 50% & 件.txt'; do
  printf 'odd' >"$root/$name"
done
wait_row() {  # wait_row PATH : prints the row of PATH once the drawer lists it
  local r
  for _ in $(seq 1 50); do r=$(row_of "$1"); [ -n "$r" ] && { echo "$r"; return 0; }; sleep 0.2; done
  return 1
}
for name in '%USERNAME%.txt' '%PATH%.txt'; do
  xdotool mousemove 100 100
  probe wait drawer=out >/dev/null
  open_drawer
  r=$(wait_row "C:\\drawer_items\\$name") || { fail "no row for $name: $(view)"; continue; }
  click_row "$r" 0
  got=$(recorded)
  [ "$got" = "$(printf 'T:\\argv_recorder.exe\nC:\\drawer_items\\%s' "$name")" ] || fail "open $name: recorder got '$got'"
  sleep 0.6
done

tool="$drive_c/Program Files/Rec Tool"
mkdir -p "$tool"
cp "$build/bin/argv_recorder.exe" "$tool/rec.exe"
wine reg add 'HKCU\Software\Orvella' /v RevealTemplate \
  /d 'C:\Program Files\Rec Tool\rec.exe "--select={file}" {file} /root,{dir}' /f </dev/null >/dev/null 2>&1
for name in 'note --exec=evil.txt' '报告 50% & 件.txt'; do
  xdotool mousemove 100 100
  probe wait drawer=out >/dev/null
  open_drawer
  path="C:\\drawer_items\\$name"
  r=$(wait_row "$path") || { fail "no row for $name: $(view)"; continue; }
  read -r x y <<<"$(probe point row "$r" 1)"
  xdotool mousemove "$x" "$y"
  sleep 0.15
  xdotool click 3
  probe wait menu=1 menuwindow=1 >/dev/null || fail "no context menu for $name"
  xdotool key Down Right Down Return
  got=$(recorded)
  want=$(printf 'C:\\Program Files\\Rec Tool\\rec.exe\n--select=%s\n%s\n/root,C:\\drawer_items' "$path" "$path")
  [ "$got" = "$want" ] || fail "reveal $name: recorder got '$got'"
  probe wait menu=0 >/dev/null
done
wait_log 'reveal exe=[rec.exe] cmd=["C:\Program Files\Rec Tool\rec.exe" "--select=' || fail "no reveal line for rec.exe"
# The corner button hands the folder alone to that program.
xdotool mousemove 100 100
probe wait drawer=out >/dev/null
open_drawer
read -r x y <<<"$(probe point folder)"
xdotool mousemove "${x:-0}" "${y:-0}"
sleep 0.15
xdotool click 1
got=$(recorded)
[ "$got" = "$(printf 'C:\\Program Files\\Rec Tool\\rec.exe\nC:\\drawer_items')" ] || fail "open folder with rec.exe: recorder got '$got'"
rm -rf "$tool"

echo "failures=$failures"
[ "$failures" -eq 0 ]
