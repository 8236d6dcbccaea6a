#!/usr/bin/env bash
# Files whose own icon is one 16384-pixel PNG on the Desktop, with .exe and .ico mapped to their own
# icons as on Windows (the test prefix's HKCR): a setup.exe, an .ico file and a shortcut to the setup.exe
# that names no icon of its own. The drawer (its test build) shows them with their types' icons: its
# peak memory stays within 400 MiB of its peak on an empty Desktop, and it answers at once all along.
#   caskel_icon_bombs_test.sh BUILD_DIR [SHOT_DIR]   (SHOT_DIR: keep screenshots there)
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/Drawer/preview/peek_test_lib.sh
. "$here/../preview/peek_test_lib.sh" "$@"
printf '\xef\xbb\xbf[General]\r\nCount=1\r\n[D0]\r\nName=Inbox\r\nCat=-1\r\n' >"$ini"
rm -f "$log"
work=$(mktemp -d)
made+=("$work")

# Every answer of the drawer's window within the probe's bound (3 s), for 5 s.
answers() {
  local s
  for _ in $(seq 1 10); do
    s=$(probe state)
    [ "$s" = none ] && { fail "$1: the drawer did not answer"; return 1; }
    sleep 0.5
  done
}
# Starts the drawer and shows the Inbox's ROWS rows with their icons (no hover: a peek is another
# matter); $peak is the drawer's peak in MiB after.
run_drawer() {
  start_caskel
  open_tab_rows 1 0 "$1"
  answers "$2"
  probe rows >/dev/null
  answers "$2"
  shot "$2"
  peak=$(peak_mib "$(caskel_unix_pid)")
  stop_caskel
  echo "$2: peak ${peak:-?} MiB"
}

printf 'idle' >"$work/note.txt"
put "$work/note.txt" note.txt 10
run_drawer 1 idle
idle=$peak

python3 "$here/../../support/make_icon_bomb.py" "$work/huge.ico"
cp "$build/bin/icon_bomb_setup.exe" "$work/setup.exe"
python3 - "$work" "$user" <<'PY'
import os, struct, sys
out, user = sys.argv[1], sys.argv[2]
target = 'C:\\users\\%s\\Desktop\\setup.exe' % user
volume = struct.pack('<IIII', 0x11, 3, 0x1234, 0x10) + b'\0'
at = 0x1C + len(volume)
body = volume + target.encode() + b'\0\0'
info = struct.pack('<IIIIIII', 0x1C + len(body), 0x1C, 1, 0x1C, at, 0, at + len(target) + 1) + body
header = struct.pack('<I', 0x4C) + bytes([1, 0x14, 2, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46])
header += struct.pack('<II', 0x02, 0x20) + b'\0' * 32 + struct.pack('<I', 1) + b'\0' * 12
with open(os.path.join(out, 'setup.lnk'), 'wb') as f:
    f.write(header + info + b'\0' * 4)
PY
put "$work/setup.exe" setup.exe 11
put "$work/huge.ico" huge.ico 12
put "$work/setup.lnk" setup.lnk 13
run_drawer 4 bombs
if [ -z "$peak" ] || [ -z "$idle" ]; then
  fail "no peak memory of the drawer"
elif [ $((peak - idle)) -ge 400 ]; then
  fail "peak ${peak} MiB, ${idle} MiB on an empty Desktop: wanted less than 400 MiB more"
fi
desk_win="C:\\users\\$user\\Desktop"
logtext | grep -qF "icon file refused $desk_win\\huge.ico" || fail "the icons of huge.ico were not refused"
# Once for the program, once for the shortcut's target.
[ "$(logtext | grep -cF "icon file refused $desk_win\\setup.exe")" -ge 2 ] || fail "setup.exe or the shortcut's target was not refused"
logtext | grep -q CRASH && fail "a crash line in the log"
exit $((failures > 0))
