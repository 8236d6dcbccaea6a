#!/usr/bin/env bash
# The drawer program (its test build) under Wine, acting on items as a user would with xdotool:
# a click on a .txt row opens it with its handler (a recorder registered for .txt in the prefix) and
# retracts the panel; a file nothing opens is logged, said in a notice, and the panel stays; a double click browses into
# a folder, the toolbar goes back and up to This PC (past a save dialog's history entry whose items run
# on past their sizes, with the drawer alive); the corner button and the context menu hand the
# drawer folder and an item to the RevealTemplate program; an OLE drag of files from another program
# onto the panel copies them into the drawer folder under free names; a name holding "%USERNAME%"
# opens as listed, and a template program in a folder with blanks gets each odd name as one argument.
#   caskel_items_test.sh BUILD_DIR [SHOT_DIR]   (SHOT_DIR: keep screenshots there)
# shellcheck source=tests/Drawer/caskel_test_lib.sh
. "$(dirname "$0")/../caskel_test_lib.sh" "$@"

root="$drive_c/drawer_items"
src="$drive_c/drop_source"
tool="$drive_c/Program Files/Rec Tool"

rm -rf "$root" "$src" "$log"
mkdir -p "$root/Fixture/inner" "$src"
made+=("$root" "$src" "$tool")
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

# A save dialog's history entry seen in the wild: a drive item and a folder item whose texts run on
# past their items.
mru='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\ComDlg32\LastVisitedPidlMRU'
wine reg add "$mru" /v 0 /t REG_BINARY /f </dev/null >/dev/null 2>&1 \
  /d 64006c006700320030002e00650078006500000011002f433a5c7da4c31f9537fde40d440a1100315d55349f800f0931638509ed7ae30000
wine reg add "$mru" /v MRUListEx /t REG_BINARY /d 00000000ffffffff /f </dev/null >/dev/null 2>&1

cleanup() {
  restore_txt_handler
  wine reg delete "$mru" /f </dev/null >/dev/null 2>&1
  wine reg delete 'HKCU\Software\Orvella' /v RevealTemplate /f </dev/null >/dev/null 2>&1
}
start_caskel
wait_started 1
read_geometry

# A click on the .txt row's icon opens it with the registered handler and retracts the panel.
open_drawer
shot open
r=$(row_of 'C:\drawer_items\note.txt')
[ -n "$r" ] || fail "no note.txt row: $(view)"
opened click_point row "$r" 0
[ "$got" = "$(printf 'T:\\argv_recorder.exe\nC:\\drawer_items\\note.txt')" ] || fail "open: recorder got '$got'"
probe wait drawer=out timer=0 >/dev/null || fail "the panel stayed after a successful open"
logtext | grep 'open failed' && fail "a successful open was logged as failed"

# A file nothing opens: logged with the shell's error, and the panel stays open.
move_away
open_drawer
r=$(row_of 'C:\drawer_items\data.nothing')
click_point row "$r" 0
wait_log 'open failed err=31 path=C:\drawer_items\data.nothing' || fail "no open-failure line"
probe wait drawer=in ms=2000 >/dev/null || fail "the panel retracted after a failed open"
# It says so in the panel, in a notice that the next action takes away.
wait_log 'notice: Cannot open: data.nothing | No program is set to open this kind of file' || fail "no notice of the failed open"
expect "failed open" drawer=in notice=1
shot open-failed

# A double click on the folder browses into it; again into its subfolder.
r=$(row_of 'C:\drawer_items\Fixture')
click_point -2 row "$r" 1
wait_view 'browse=[C:\drawer_items\Fixture] rows=3 back=0' || fail "did not browse into Fixture"
expect "browsed after the notice" notice=0
[ "$(view | sed -n 2p)" = '0 [C:\drawer_items\Fixture\inner]' ] || fail "the folder does not come first: $(view)"
shot browse
click_point -2 row 0 1
wait_view 'browse=[C:\drawer_items\Fixture\inner] rows=0 back=1' || fail "did not browse into inner"

# Back, then up three times to This PC.
click_point toolbar 1
wait_view 'browse=[C:\drawer_items\Fixture] rows=3 back=0' || fail "back did not return to Fixture"
click_point toolbar 2
wait_view 'browse=[C:\drawer_items] rows=3 back=1' || fail "up did not reach the drawer folder"
click_point toolbar 2
wait_view 'browse=[C:\] ' || fail "up did not reach C:\\"
click_point toolbar 2
wait_view 'browse=[::ThisPC] ' || fail "up did not reach This PC"
[ "$(view | sed -n 2p)" = '0 [::QuickAccess]' ] || fail "This PC does not start with Quick access: $(view | head -3)"
sleep 1
kill -0 "$caskel" 2>/dev/null || fail "the drawer's process is gone after listing This PC"
shot thispc
click_point toolbar 3
wait_view 'browse=[] ' || fail "the browser was not left"

# The corner button opens the drawer folder with the template's program and the folder alone.
if click_point folder; then
  got=$(recorded)
  [ "$got" = "$(printf 'T:\\argv_recorder.exe\nC:\\drawer_items')" ] || fail "open folder: recorder got '$got'"
  wait_log 'reveal exe=[argv_recorder.exe] cmd=["T:\argv_recorder.exe" "C:\drawer_items"]' || fail "no reveal line"
  wait_log 'reveal launch pid=' || fail "no launch line"
fi

# The context menu's own command reveals the item through the template.
r=$(row_of 'C:\drawer_items\note.txt')
click_point -r row "$r" 1
probe wait menu=1 menuwindow=1 >/dev/null || fail "no context menu"
shot menu
xdotool key Down Right Down Return
got=$(recorded)
want=$(printf 'T:\\argv_recorder.exe\n--reveal\nC:\\drawer_items\\note.txt\nC:\\drawer_items')
[ "$got" = "$want" ] || fail "reveal: recorder got '$got'"
probe wait menu=0 >/dev/null

# An OLE drag from another program: the panel opens under it, the clashing name gets "(2)",
# nothing is overwritten.
drag 'C:\drop_source\note.txt' 'C:\drop_source\fresh.txt'
wait_log 'drop copied=2 of 2 into C:\drawer_items' || fail "no drop line"
[ "$(cat "$root/note.txt" 2>/dev/null)" = "old note" ] || fail "the drawer's note.txt changed"
[ "$(cat "$root/note (2).txt" 2>/dev/null)" = "dropped note" ] || fail "the dropped note is not note (2).txt"
[ "$(cat "$root/fresh.txt" 2>/dev/null)" = "fresh" ] || fail "fresh.txt was not copied"
[ "$(cat "$src/note.txt" 2>/dev/null)" = "dropped note" ] || fail "the dragged file changed"

# A row dragged out of the panel reaches another program as the shell's file list; the drawer
# rescans afterwards.
drag_row_out 'C:\drawer_items\fresh.txt'
[ "$dropped" = 'C:\drawer_items\fresh.txt' ] || fail "drag out: the other program got '$dropped'"

# Names that the shell or a command line could turn into other files or more arguments: a click
# opens exactly the file, the template's program in a folder with blanks gets each path as one
# argument.
for name in '%USERNAME%.txt' '%PATH%.txt' 'note --exec=evil.txt' '报告 50% & 件.txt'; do
  printf 'odd' >"$root/$name"
done
for name in '%USERNAME%.txt' '%PATH%.txt'; do
  move_away
  open_drawer
  r=$(wait_row "C:\\drawer_items\\$name") || { fail "no row for $name"; continue; }
  opened click_point row "$r" 0
  [ "$got" = "$(printf 'T:\\argv_recorder.exe\nC:\\drawer_items\\%s' "$name")" ] || fail "open $name: recorder got '$got'"
done

mkdir -p "$tool"
cp "$build/bin/argv_recorder.exe" "$tool/rec.exe"
wine reg add 'HKCU\Software\Orvella' /v RevealTemplate \
  /d 'C:\Program Files\Rec Tool\rec.exe "--select={file}" {file} /root,{dir}' /f </dev/null >/dev/null 2>&1
for name in 'note --exec=evil.txt' '报告 50% & 件.txt'; do
  move_away
  open_drawer
  path="C:\\drawer_items\\$name"
  r=$(wait_row "$path") || { fail "no row for $name"; continue; }
  click_point -r row "$r" 1
  probe wait menu=1 menuwindow=1 >/dev/null || fail "no context menu for $name"
  xdotool key Down Right Down Return
  got=$(recorded)
  want=$(printf 'C:\\Program Files\\Rec Tool\\rec.exe\n--select=%s\n%s\n/root,C:\\drawer_items' "$path" "$path")
  [ "$got" = "$want" ] || fail "reveal $name: recorder got '$got'"
  probe wait menu=0 >/dev/null
done
wait_log 'reveal exe=[rec.exe] cmd=["C:\Program Files\Rec Tool\rec.exe" "--select=' || fail "no reveal line for rec.exe"
# The corner button hands the folder alone to that program.
move_away
open_drawer
click_point folder
got=$(recorded)
[ "$got" = "$(printf 'C:\\Program Files\\Rec Tool\\rec.exe\nC:\\drawer_items')" ] || fail "open folder with rec.exe: recorder got '$got'"

echo "failures=$failures"
[ "$failures" -eq 0 ]
