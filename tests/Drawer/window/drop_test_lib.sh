# Shared by the drop tests of the drawer program, sourced with the test's arguments BUILD_DIR
# [SHOT_DIR]: what every drawer test shares, an empty drawer folder C:\drawer_drop as the one
# drawer's, C:\drop_bulk for the sources, the copy's holding hooks, and the drawer started.
# shellcheck shell=bash
# shellcheck source=tests/Drawer/caskel_test_lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/../caskel_test_lib.sh" "$@"

root="$drive_c/drawer_drop"
src="$drive_c/drop_bulk"
# shellcheck disable=SC2034  # the sourcing tests post them
hold=$((0x8000 + 180))  # kTestHookHoldDrops
# shellcheck disable=SC2034
hold_bytes=$((0x8000 + 182))  # kTestHookHoldDropBytes

rm -rf "$root" "$src" "$log"
mkdir -p "$root" "$src"
made+=("$root" "$src")
printf '\xef\xbb\xbf[General]\r\nCount=1\r\nDrawerRoot=C:\\drawer_drop\r\n[D0]\r\nName=Inbox\r\nCat=-1\r\n' >"$ini"

count() { find "$1" -maxdepth 1 -type f 2>/dev/null | wc -l; }
leftovers() { find "$root" -maxdepth 1 -name '.caskel-copy-*' | wc -l; }

start_caskel
wait_started 1
read_geometry
