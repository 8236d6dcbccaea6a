#!/usr/bin/env bash
# Archives with names past what a listing keeps, in the drawer program (its test build) under Wine:
# a ZIP whose 30 entries have names of 60,000 bytes peeks with all 30 (their names cut), and a tar
# whose second member declares a base-256 size of 2^62 peeks with every member, those after it too.
#   caskel_archive_names_peek_test.sh BUILD_DIR [SHOT_DIR]   (SHOT_DIR: keep screenshots there)
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/Drawer/preview/peek_test_lib.sh
. "$here/peek_test_lib.sh" "$@"
work=$(mktemp -d)
made+=("$work")
# One drawer of archives, beside the Inbox.
printf '\xef\xbb\xbf[General]\r\nCount=1\r\n[D0]\r\nName=Zips\r\nCat=3\r\n' >"$ini"
python3 - "$work" <<'PY'
import os, sys, tarfile, io, zipfile
out = sys.argv[1]
with zipfile.ZipFile(os.path.join(out, "long.zip"), "w") as z:
    for i in range(30):
        z.writestr("n" * 59990 + "-%02d.txt" % i, "x")
def member(name, size=1):
    info = tarfile.TarInfo(name)
    info.size = size
    return info
buf = io.BytesIO()
with tarfile.open(fileobj=buf, mode="w", format=tarfile.USTAR_FORMAT) as t:
    for name in ["first.txt", "huge.bin", "later.txt", "last.txt"]:
        t.addfile(member(name), io.BytesIO(b"x"))
data = bytearray(buf.getvalue())
# The second header (after the first member's header and data block) gets a base-256 size of 2^62.
h = 1024
data[h + 124:h + 136] = b"\x80" + (1 << 62).to_bytes(11, "big")
data[h + 148:h + 156] = b"        "
data[h + 148:h + 156] = b"%06o\0 " % sum(data[h:h + 512])
open(os.path.join(out, "huge.tar"), "wb").write(bytes(data))
PY
# Newest first: the ZIP is row 0, the tar row 1.
put "$work/long.zip" names-long.zip 09
put "$work/huge.tar" names-huge.tar 08

start_caskel
open_tab_rows 2 1 2
hover_icon 0
expect_peek "long names" kind=3 count=30
shot long_names
hover_icon 1
expect_peek "huge size" kind=3 count=4
shot huge_size

echo "failures=$failures"
[ "$failures" -eq 0 ]
