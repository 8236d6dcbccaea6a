#!/usr/bin/env bash
# The drawer program (its test build) under Wine: a start removes only the temporaries of its own cut
# copies, from wherever they were begun. A hard stop in the middle of a copy into an earlier drawer folder
# leaves a temporary there, which the next start, on the desktops, removes; the user's own files and
# folders under names of that kind on both desktops, and a link of that name to a folder, stay whole.
#   caskel_copy_leftovers_test.sh BUILD_DIR [SHOT_DIR]   (SHOT_DIR: keep screenshots there)
# shellcheck source=tests/Drawer/caskel_test_lib.sh
. "$(dirname "$0")/../caskel_test_lib.sh" "$@"

old="$drive_c/old_drawer"
src="$drive_c/cut_src"
precious="$drive_c/precious"
desk="$drive_c/users/$user/Desktop"
pub="$drive_c/users/Public/Desktop"
hold_bytes=$((0x8000 + 182))  # kTestHookHoldDropBytes

rm -rf "$old" "$src" "$precious" "$log"
mkdir -p "$old" "$src" "$precious/inner" "$desk" "$pub"
made+=("$old" "$src" "$precious" "$desk/.caskel-copy-1234-1.part" "$desk/.caskel-copy-99-7.part"
  "$desk/.caskel-copy-4321-2.part" "$pub/.caskel-copy-1234-1.part")
printf 'mine' >"$desk/.caskel-copy-1234-1.part"
mkdir -p "$desk/.caskel-copy-99-7.part"
printf 'one' >"$desk/.caskel-copy-99-7.part/one.txt"
printf 'two' >"$desk/.caskel-copy-99-7.part/two.txt"
printf 'public' >"$pub/.caskel-copy-1234-1.part"
printf 'keep me' >"$precious/inner/keep.txt"
printf 'and me' >"$precious/top.txt"
ln -s "$precious" "$desk/.caskel-copy-4321-2.part"
head -c $((16 << 20)) /dev/zero >"$src/large.bin"

# kept: every user's file is there with its bytes.
kept() {
  local what=$1
  [ "$(cat "$desk/.caskel-copy-1234-1.part" 2>/dev/null)" = mine ] || fail "$what: the Desktop's file went"
  [ "$(cat "$desk/.caskel-copy-99-7.part/one.txt" 2>/dev/null)$(cat "$desk/.caskel-copy-99-7.part/two.txt" 2>/dev/null)" = onetwo ] ||
    fail "$what: the Desktop's folder lost files: $(ls -A "$desk/.caskel-copy-99-7.part" 2>/dev/null)"
  [ "$(cat "$pub/.caskel-copy-1234-1.part" 2>/dev/null)" = public ] || fail "$what: the Public Desktop's file went"
  [ -L "$desk/.caskel-copy-4321-2.part" ] || fail "$what: the link went"
  [ "$(cat "$precious/inner/keep.txt" 2>/dev/null)$(cat "$precious/top.txt" 2>/dev/null)" = "keep meand me" ] ||
    fail "$what: the link's target lost files: $(find "$precious" 2>/dev/null | tr '\n' ' ')"
}

# On the desktops: a start leaves the user's names alone.
printf '\xef\xbb\xbf[General]\r\nCount=1\r\n[D0]\r\nName=Inbox\r\nCat=-1\r\n' >"$ini"
start_caskel
wait_started 1
kept "the first start on the desktops"
stop_caskel

# A copy into an earlier drawer folder, cut by a hard stop.
printf '\xef\xbb\xbf[General]\r\nCount=1\r\nDrawerRoot=C:\\old_drawer\r\n[D0]\r\nName=Inbox\r\nCat=-1\r\n' >"$ini"
: >"$log"
start_caskel
wait_started 1
read_geometry
probe post "$hold_bytes" 2 >/dev/null
drag 'C:\cut_src\large.bin'
wait_log 'drop held after 2 MiB of C:\cut_src\large.bin' || fail "the copy was not held before the kill"
kill_caskel
cut=$(find "$old" -maxdepth 1 -name '.caskel-copy-*.part' | wc -l)
[ "$cut" -eq 1 ] || fail "the killed copy left $cut temporary names in the old drawer folder"

# The next start, back on the desktops, removes that one temporary and nothing of the user's.
printf '\xef\xbb\xbf[General]\r\nCount=1\r\n[D0]\r\nName=Inbox\r\nCat=-1\r\n' >"$ini"
start_caskel
wait_started 1
wait_log 'drop copy leftover removed C:\old_drawer\.caskel-copy-' || fail "no line for the old folder's leftover"
[ -z "$(ls -A "$old")" ] || fail "the old drawer folder still holds: $(ls -A "$old")"
kept "the start after the kill"
logtext | grep -F 'leftover' | grep -vF 'C:\old_drawer\' && fail "a start touched another name"
shot leftovers

echo "failures=$failures"
[ "$failures" -eq 0 ]
