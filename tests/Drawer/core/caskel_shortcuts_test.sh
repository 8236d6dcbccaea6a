#!/usr/bin/env bash
# Hostile shortcuts in the drawer program (its test build) under Wine: damaged .lnk files in the
# Recent items (a relative path of 4,096 characters, five ANSI strings of 0xFFFF, sizes past the end)
# and on the Desktop beside two shortcuts that point at each other and an internet shortcut naming a
# one-entry ICO that wraps a 16384-pixel PNG. The drawer starts, shows its window, lists and hovers
# every shortcut and keeps answering, opens neither a damaged one nor the loop, shows no shell menu of
# a damaged one, its peak memory stays small, and the Recent items, read on a
# worker, still give the quick-view folder of the one sound shortcut among them.
#   caskel_shortcuts_test.sh BUILD_DIR [SHOT_DIR]   (SHOT_DIR: keep screenshots there)
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/Drawer/preview/peek_test_lib.sh
. "$here/../preview/peek_test_lib.sh" "$@"
recent="$drive_c/users/$user/AppData/Roaming/Microsoft/Windows/Recent"
icons="$drive_c/shortcut_icons"
mkdir -p "$recent" "$icons"
made+=("$icons")
printf '\xef\xbb\xbf[General]\r\nCount=1\r\n[D0]\r\nName=Links\r\nCat=5\r\n' >"$ini"
rm -f "$log"
work=$(mktemp -d)
made+=("$work")
python3 - "$work" "$user" <<'PY'
import os, struct, sys, zlib
out, user = sys.argv[1], sys.argv[2]
def header(flags):
    h = struct.pack('<I', 0x4C) + bytes([1, 0x14, 2, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46])
    h += struct.pack('<II', flags, 0x20) + b'\0' * 32 + struct.pack('<I', 1) + b'\0' * 12
    return h
def counted(text, wide=False):
    return struct.pack('<H', len(text)) + (text.encode('utf-16-le') if wide else text.encode())
def link_info(path):
    volume = struct.pack('<IIII', 0x11, 3, 0x1234, 0x10) + b'\0'
    at = 0x1C + len(volume)
    body = volume + path.encode() + b'\0\0'
    return struct.pack('<IIIIIII', 0x1C + len(body), 0x1C, 1, 0x1C, at, 0, at + len(path) + 1) + body
def save(name, data):
    with open(os.path.join(out, name), 'wb') as f:
        f.write(data)
save('bad-relative.lnk', header(0x08) + struct.pack('<H', 0x1000) + b'y' * 4096)
save('bad-five.lnk', header(0x7C) + (struct.pack('<H', 0xFFFF) + b'y' * 0xFFFF) * 5)
save('bad-wide.lnk', header(0x88) + struct.pack('<H', 1024) + 'y'.encode('utf-16-le') * 1024)
save('bad-idlist.lnk', header(0x01) + struct.pack('<H', 0x4000) + b'\x14\x00' + b'\x1f' * 18)
save('bad-info.lnk', header(0x02) + struct.pack('<II', 0x10000, 0x1C) + b'\0' * 40)
desk = 'C:\\users\\%s\\Desktop\\' % user
save('loop-a.lnk', header(0x0A) + link_info(desk + 'loop-b.lnk') + counted('.\\loop-b.lnk') + b'\0' * 4)
save('loop-b.lnk', header(0x0A) + link_info(desk + 'loop-a.lnk') + counted('.\\loop-a.lnk') + b'\0' * 4)
# A one-colour 16384-pixel grey PNG inside a one-entry ICO.
side = 16384
row = b'\0' * (side + 1)
z = zlib.compressobj(9)
idat = b''.join(z.compress(row) for _ in range(side)) + z.flush()
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)
png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', side, side, 8, 0, 0, 0, 0))
png += chunk(b'IDAT', idat) + chunk(b'IEND', b'')
save('huge.ico', struct.pack('<HHH', 0, 1, 1) + struct.pack('<BBBBHHII', 0, 0, 0, 0, 1, 32, len(png), 22) + png)
save('target.lnk', header(0x02) + link_info('C:\\recent_target\\note.txt') + b'\0' * 4)
save('huge.url', b'[InternetShortcut]\r\nURL=http://example.test/\r\nIconFile=C:\\shortcut_icons\\huge.ico\r\n'
     b'IconIndex=0\r\n')
PY
cp "$work/huge.ico" "$icons/huge.ico"
# A sound shortcut among them, the oldest: its folder becomes the quick-view folder.
mkdir -p "$drive_c/recent_target"
printf 'note' >"$drive_c/recent_target/note.txt"
made+=("$drive_c/recent_target" "$recent/target.lnk")
cp "$work/target.lnk" "$recent/target.lnk"
touch -d "2024-01-02 00:00:05" "$recent/target.lnk"
second=10
for f in bad-relative bad-five bad-wide bad-idlist bad-info; do
  cp "$work/$f.lnk" "$recent/$f.lnk"
  touch -d "2024-01-02 00:00:$second" "$recent/$f.lnk"
  made+=("$recent/$f.lnk")
  put "$work/$f.lnk" "$f.lnk" "$second"
  second=$((second + 1))
done
put "$work/loop-a.lnk" loop-a.lnk 20
put "$work/loop-b.lnk" loop-b.lnk 21
put "$work/huge.url" huge.url 22
count=8

start_caskel
open_tab_rows 2 1 "$count"
shot shortcuts-listed
for r in $(seq 0 $((count - 1))); do
  hover_icon "$r"
  sleep 0.2
done
expect "after hovering every shortcut" tabs=2
# A click on the damaged shortcut does not hand it to the shell: logged, and the panel stays.
click_point row $((count - 1)) 0
wait_log "open failed err=11 path=C:\\users\\$user\\Desktop\\bad-relative.lnk" || fail "the damaged shortcut was opened"
# A click on a sound shortcut whose target points back at it, and the shell menu's Properties of the
# damaged one: both refused before the shell reads them, and the drawer goes on.
desk_win="C:\\users\\$user\\Desktop"
r=$(wait_row "$desk_win\\loop-a.lnk")
click_point row "${r:-0}" 0
wait_log "open failed err=1921 path=$desk_win\\loop-a.lnk" || fail "the shortcut loop was opened"
r=$(wait_row "$desk_win\\bad-relative.lnk")
probe verb "${r:-0}" properties
wait_log "menu failed err=11 path=$desk_win\\bad-relative.lnk" || fail "the damaged shortcut's menu was shown"
wait_log "verb properties ran=0" || fail "the damaged shortcut's Properties ran"
expect "after the loop and the Properties" tabs=2
move_away
# The Recent items were read on a worker, past the damaged ones, and the answer chose the quick-view folder.
wait_log 'Recent\bad-relative.lnk' || fail "the Recent items were not read"
wait_log 'quick view (hint) -> C:\recent_target' || fail "the Recent items' folder was not taken"
pid=$(caskel_unix_pid)
if [ -z "$pid" ]; then
  fail "no drawer process of this prefix"
else
  peak=$(peak_mib "$pid")
  echo "peak resident: ${peak} MiB"
  [ -n "$peak" ] && [ "$peak" -lt 400 ] || fail "peak resident ${peak} MiB, wanted below 400"
fi
grep_log() { logtext | grep -c "$1"; }
[ "$(grep_log 'shortcut refused .*bad-relative.lnk')" -ge 1 ] || fail "the damaged shortcut was not refused"
[ "$(grep_log 'shortcut chain refused .*loop-a.lnk')" -ge 1 ] || fail "the shortcut loop was not refused"
[ "$(grep_log 'icon file refused C:.shortcut_icons.huge.ico')" -ge 1 ] || fail "the huge icon file was not refused"
logtext | grep -q CRASH && fail "a crash line in the log"
stop_caskel
exit $((failures > 0))
