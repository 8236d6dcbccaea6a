#!/usr/bin/env bash
# A silent install while the installed drawer (its test build) is in the middle of copying a dropped
# folder: the installer asks the drawer to close as a second start does, the drawer stops its copy after
# the file in hand and ends by itself, and the installer's log says it closed.
#   install_during_copy_test.sh BUILD_DIR
# shellcheck source=tests/Drawer/caskel_test_lib.sh
. "$(dirname "$0")/../Drawer/caskel_test_lib.sh" "$@"

folder="$drive_c/users/$user/AppData/Local/Programs/Orvella"
folder_win="C:\\users\\$user\\AppData\\Local\\Programs\\Orvella"
setup_log="$folder/Orvella-Setup.log"
root="$drive_c/drawer_install"
src="$drive_c/install_bulk"
hold=$((0x8000 + 180))  # kTestHookHoldDrops
installer='T:\testinst\Orvella.exe'

cleanup() { wine "$installer" -u -s </dev/null >/dev/null 2>&1; }
wine "$installer" -u -s </dev/null >/dev/null 2>&1
rm -rf "$root" "$src" "$log"
mkdir -p "$root" "$src/bulk" "$folder"
made+=("$root" "$src")
for i in $(seq 1 40); do printf 'bulk %d' "$i" >"$src/bulk/file$i.txt"; done
printf '\xef\xbb\xbf[General]\r\nCount=1\r\nDrawerRoot=C:\\drawer_install\r\n[D0]\r\nName=Inbox\r\nCat=-1\r\n' >"$ini"

# The drawer as if installed: its program in the install folder, started from there.
cp "$build/bin/testbin/Caskel.exe" "$folder/Caskel.exe"
xdotool mousemove 100 100
wine "$folder_win\\Caskel.exe" </dev/null >/dev/null 2>&1 &
caskel=$!
trap end_caskel_test EXIT
wait_started 1
read_geometry

probe post "$hold" 3 >/dev/null
drag 'C:\install_bulk\bulk'
wait_log 'drop held after 3 files' || fail "the copy was not held"

wine "$installer" -s </dev/null >/dev/null 2>&1 || fail "the silent install failed"
wait "$caskel" 2>/dev/null
wait_log 'WM_CLOSE received' || fail "the drawer was not asked to close"
wait_log 'drop copy stopped' || fail "no stop line for the copy"
logtext | grep -F 'still running at exit' && fail "the drawer did not wait for its copy"
got=$(grep -a 'stop tool=Caskel.exe' "$setup_log" 2>/dev/null | tr -d '\r')
echo "setup log: $got"
case "$got" in *" closed") ;; *) fail "the installer did not log that the drawer closed";; esac
cmp -s "$build/bin/stubs/Caskel.exe" "$folder/Caskel.exe" || fail "the install did not replace the drawer's program"

echo "failures=$failures"
[ "$failures" -eq 0 ]
