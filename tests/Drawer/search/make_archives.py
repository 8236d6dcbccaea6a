#!/usr/bin/env python3
"""Writes the archives the search tests read into OUTDIR: real ones made by the reference tools,
stored RAR 4 and RAR 5 archives of our own (real CRCs), and crafted damaged ones."""
import os, shutil, struct, subprocess, sys, zipfile, zlib

out = os.path.abspath(sys.argv[1])
big = len(sys.argv) > 2 and sys.argv[2] == "--big"
os.makedirs(out, exist_ok=True)
src = os.path.join(out, "src")
shutil.rmtree(src, ignore_errors=True)
files = ["readme.txt", "docs/guide.md", "docs/deep/notes.txt", "pics/photo one.jpg", "Émile.txt", "中文/报告.doc"]
for f in files:
    p = os.path.join(src, "tree", f)
    os.makedirs(os.path.dirname(p), exist_ok=True)
    with open(p, "wb") as h:
        h.write(("content of " + f + "\n").encode())

def run(args, cwd, env=None):
    subprocess.run(args, cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)

def path(name):
    p = os.path.join(out, name)
    if os.path.exists(p):
        os.remove(p)
    return p

tree = os.path.join(src, "tree")
# Info-ZIP sets the UTF-8 flag only where it can load en_US.UTF-8; without it (an empty LOCPATH) it
# stores the UTF-8 names unflagged, with no Unicode Path field, as the archives it writes on most Linux
# systems are.
unflagged = dict(os.environ, LOCPATH=os.path.join(src, "no-locales"))
run(["zip", "-qr", path("tool.zip"), "."], tree, unflagged)
latin = os.path.join(src, "latin")
for f in ["Gr\u00f6\u00dfe.txt", "\u041f\u0440\u0438\u0432\u0435\u0442/\u043c\u0438\u0440.txt"]:
    p = os.path.join(latin, f)
    os.makedirs(os.path.dirname(p), exist_ok=True)
    open(p, "wb").write(b"x\n")
run(["zip", "-qr", path("latin.zip"), "."], latin, unflagged)
# bsdtar writes names in code page 936 without the UTF-8 flag; both are valid UTF-8 below U+0800.
gbk = os.path.join(src, "gbk")
os.makedirs(gbk, exist_ok=True)
for f in ["\u76ee\u5f55.txt", "\u5b66\u4e60.txt"]:
    open(os.path.join(gbk, f), "wb").write(b"x\n")
run(["bsdtar", "--format", "zip", "--options", "zip:hdrcharset=CP936", "-cf", path("gbk.zip"),
     "\u76ee\u5f55.txt", "\u5b66\u4e60.txt"], gbk, dict(os.environ, LC_ALL="C.UTF-8"))
for fmt in ["ustar", "pax", "gnutar"]:
    run(["bsdtar", "--format", fmt, "-cf", path("tool-%s.tar" % fmt), "."], tree)
run(["7z", "a", "-bd", "-mhc=off", path("plain.7z"), "."], tree)
run(["7z", "a", "-bd", path("encoded.7z"), "."], tree)
run(["7z", "a", "-bd", "-pSecret1", "-mhe=on", path("encrypted.7z"), "."], tree)
flat = [f for f in files if "/" not in f] + ["docs/guide.md"]
run(["gcab", "-c", path("tool.cab")] + flat, tree)
run(["genisoimage", "-quiet", "-o", path("plain.iso"), "."], tree)
run(["genisoimage", "-quiet", "-J", "-o", path("joliet.iso"), "."], tree)

# Python zipfile: UTF-8 flag on non-ASCII names, explicit folder entries and clutter.
with zipfile.ZipFile(path("py.zip"), "w") as z:
    for n in ["a.txt", "dir/", "dir/b.txt", "Émile.txt", "__MACOSX/._a.txt", "x/__MACOSX/y", "x/.DS_Store",
              "x/._b", "a//b", "/abs"]:
        z.writestr(n, b"x")

def zip_with_comment(name, comment_len, extra_tail=0):
    p = path(name)
    with zipfile.ZipFile(p, "w") as z:
        z.writestr("inner.txt", b"hello")
        z.comment = b"c" * comment_len
    if extra_tail:
        with open(p, "ab") as h:
            h.write(b"t" * extra_tail)
zip_with_comment("comment-max.zip", 65535)
zip_with_comment("comment-far.zip", 65535, 100)

data = open(os.path.join(out, "py.zip"), "rb").read()
eocd = data.rfind(b"PK\x05\x06")
# Saturated entry count without a ZIP64 locator.
open(path("saturated.zip"), "wb").write(data[:eocd + 8] + b"\xff\xff\xff\xff" + data[eocd + 12:])
# Directory cut short: the end record claims more than the file holds.
cd_off = struct.unpack_from("<I", data, eocd + 16)[0]
open(path("truncated.zip"), "wb").write(data[:cd_off + 30] + data[eocd:])
# A ZIP without its leading signature, named .zip.
open(path("nosig.zip"), "wb").write(b"XX" + data[2:])
open(path("nosig.bin"), "wb").write(b"XX" + data[2:])

# tar that ends exactly after its last entry's data (no end blocks).
t = open(os.path.join(out, "tool-ustar.tar"), "rb").read()
pos = 0
last_end = 0
while pos + 512 <= len(t) and t[pos:pos + 512] != b"\0" * 512:
    size = int(t[pos + 124:pos + 136].strip(b" \0") or b"0", 8)
    pos += 512 + (size + 511) // 512 * 512
    last_end = pos
open(path("noend.tar"), "wb").write(t[:last_end])
# A regular entry whose stored name ends with "/".
hdr = bytearray(t[:512])
hdr[0:100] = b"odd/".ljust(100, b"\0")
hdr[124:136] = b"00000000000\0"
hdr[156] = ord("0")
hdr[148:156] = b"        "
hdr[148:156] = ("%06o\0 " % sum(hdr)).encode()
open(path("slash.tar"), "wb").write(bytes(hdr) + b"\0" * 1024)

# tar names as stored: a pax size and path over a ustar size of 0, whose data holds a valid header;
# GNU long names; a block with a wrong checksum after two good entries; a GNU sparse file whose map
# needs extension blocks.
def tar_header(name, size, kind=b"0", prefix=b""):
    h = bytearray(512)
    h[0:len(name)] = name
    h[100:108] = b"0000644\0"
    h[124:136] = b"%011o\0" % size
    h[136:148] = b"14000000000\0"
    h[156] = kind[0]
    h[257:265] = b"ustar\x0000"
    h[345:345 + len(prefix)] = prefix
    h[148:156] = b"        "
    h[148:156] = b"%06o\0 " % sum(h)
    return bytes(h)

def tar_data(data):
    return data + b"\0" * (-len(data) % 512)

long_path = ("deep/" * 30 + "pax-long-name.txt").encode()
def pax_record(key, value):
    body = b" " + key + b"=" + value + b"\n"
    n = len(body) + 1
    while len(str(n).encode()) + len(body) != n:
        n += 1
    return str(n).encode() + body
pax = pax_record(b"path", long_path) + pax_record(b"size", b"7011")
inner = tar_header(b"inside-the-data.txt", 3)
with open(path("pax-size.tar"), "wb") as h:
    h.write(tar_header(b"PaxHeaders/x", len(pax), b"x") + tar_data(pax))
    h.write(tar_header(b"short-name.txt", 0) + tar_data(inner + b"May 1996\n" * 700 + b"x" * (7011 - 512 - 6300)))
    h.write(tar_header(b"after.txt", 2) + tar_data(b"ok"))
    h.write(b"\0" * 1024)
with open(path("badsum.tar"), "wb") as h:
    for n in [b"one.txt", b"two.txt"]:
        h.write(tar_header(n, 4) + tar_data(b"data"))
    bad = bytearray(tar_header(b"three.txt", 4))
    bad[148:156] = b"000001\0 "
    h.write(bytes(bad) + tar_data(b"data") + tar_header(b"four.txt", 0) + b"\0" * 1024)
# Sizes no file can hold: a base-256 size of 2^62 and a pax size of 2^62, each followed by members
# that must still be listed; one of them named by a pax path longer than a listing keeps.
def with_size_field(header, field):
    h = bytearray(header)
    h[124:136] = field
    h[148:156] = b"        "
    h[148:156] = b"%06o\0 " % sum(h)
    return bytes(h)
pax_huge = pax_record(b"size", b"%d" % (1 << 62))
pax_long = pax_record(b"path", b"l" * 5000 + b"-later.txt")
with open(path("huge-size.tar"), "wb") as h:
    h.write(tar_header(b"first.txt", 2) + tar_data(b"ok"))
    h.write(with_size_field(tar_header(b"huge.bin", 0), b"\x80" + (1 << 62).to_bytes(11, "big")))
    h.write(tar_header(b"PaxHeaders/l", len(pax_long), b"x") + tar_data(pax_long))
    h.write(tar_header(b"later.txt", 2) + tar_data(b"ok"))
    h.write(tar_header(b"PaxHeaders/h", len(pax_huge), b"x") + tar_data(pax_huge))
    h.write(tar_header(b"pax-huge.bin", 0) + tar_data(b"x" * 1500))
    h.write(tar_header(b"last.txt", 2) + tar_data(b"ok"))
    h.write(b"\0" * 1024)
import tarfile, io
with tarfile.open(path("gnu-long.tar"), "w", format=tarfile.GNU_FORMAT) as t:
    for n in [("gnu/" * 40) + "long-file-name.txt", "short.txt"]:
        info = tarfile.TarInfo(n)
        info.size = 1
        t.addfile(info, io.BytesIO(b"x"))
sparse_dir = os.path.join(src, "sparse")
os.makedirs(sparse_dir, exist_ok=True)
with open(os.path.join(sparse_dir, "holes.bin"), "wb") as h:
    for i in range(40):
        h.seek(i * 65536)
        h.write(b"d" * 10)
    h.truncate(40 * 65536)
open(os.path.join(sparse_dir, "after-sparse.txt"), "wb").write(b"after\n")
run(["tar", "--format=gnu", "--sparse", "-cf", path("gnu-sparse.tar"), "holes.bin", "after-sparse.txt"], sparse_dir)

# ZIP names stored as UTF-8 without the flag, with a Unicode Path extra field whose CRC matches the
# stored name, and one whose CRC belongs to another name.
def zip_unicode_path(name, crc_name, unicode_name):
    stored = "sub/\u00fcn\u00ef.txt".encode()
    holder = b"sub/ZZnZZ.txt"
    assert len(holder) == len(stored)
    field = struct.pack("<B", 1) + struct.pack("<I", zlib.crc32(crc_name) & 0xFFFFFFFF) + unicode_name
    info = zipfile.ZipInfo(holder.decode())
    info.extra = struct.pack("<HH", 0x7075, len(field)) + field
    p = path(name)
    with zipfile.ZipFile(p, "w") as z:
        z.writestr(info, b"x")
    data = open(p, "rb").read().replace(holder, stored)
    open(p, "wb").write(data)
zip_unicode_path("unicode-path.zip", "sub/\u00fcn\u00ef.txt".encode(), "sub/\u00fcn\u00ef.txt".encode())
zip_unicode_path("unicode-path-stale.zip", b"sub/old.txt", b"sub/other.txt")

def vint(v):
    b = bytearray()
    while True:
        c = v & 0x7F
        v >>= 7
        b.append(c | (0x80 if v else 0))
        if not v:
            return bytes(b)

def rar5_block(body):
    data = vint(len(body)) + body
    return struct.pack("<I", zlib.crc32(data) & 0xFFFFFFFF) + data

def rar5(name, entries, encrypt=False):
    b = bytearray(b"Rar!\x1a\x07\x01\x00")
    if encrypt:
        b += rar5_block(vint(4) + vint(0) + vint(0) + vint(0) + b"\0" * 16 + b"\0" * 4)
    b += rar5_block(vint(1) + vint(0) + vint(0))
    for n, content, is_dir in entries:
        nb = n.encode()
        fflags = 0x01 if is_dir else 0x04
        body = vint(2) + vint(0x02) + vint(len(content))
        body += vint(fflags) + vint(len(content)) + vint(0o40755 if is_dir else 0o100644)
        if not is_dir:
            body += struct.pack("<I", zlib.crc32(content) & 0xFFFFFFFF)
        body += vint(0) + vint(1) + vint(len(nb)) + nb
        b += rar5_block(body) + content
    b += rar5_block(vint(5) + vint(0) + vint(0))
    open(path(name), "wb").write(bytes(b))

def rar4_block(typ, flags, rest):
    size = 7 + len(rest)
    body = struct.pack("<BHH", typ, flags, size) + rest
    return struct.pack("<H", zlib.crc32(body) & 0xFFFF) + body

def rar4(name, entries, host, main_flags=0):
    b = bytearray(b"Rar!\x1a\x07\x00")
    b += rar4_block(0x73, main_flags, b"\0" * 6)
    for n, content, is_dir in entries:
        nb = n.encode()
        if host == 3:
            attr = 0o40775 if is_dir else 0o100664  # 0o664 carries 0x10, the group-write bit
        else:
            attr = 0x10 if is_dir else 0x20
        flags = 0x8000 | (0x00E0 if is_dir else 0)
        rest = struct.pack("<IIBIIBBHI", len(content), len(content), host, zlib.crc32(content) & 0xFFFFFFFF,
                           0x5A210000, 20, 0x30, len(nb), attr) + nb
        b += rar4_block(0x74, flags, rest) + content
    b += rar4_block(0x7B, 0x4000, b"")
    open(path(name), "wb").write(bytes(b))

rar_entries = [("docs", b"", True), ("docs/guide.md", b"guide\n", False), ("readme.txt", b"read me\n", False),
               ("empty.txt", b"", False)]
rar5("stored5.rar", rar_entries)
rar5("encrypted5.rar", rar_entries, encrypt=True)
rar4("unix4.rar", rar_entries, 3)
rar4("win4.rar", [(n.replace("/", "\\"), c, d) for n, c, d in rar_entries], 2)
rar4("encrypted4.rar", rar_entries, 2, main_flags=0x0080)

if big:
    with zipfile.ZipFile(path("zip64.zip"), "w") as z:
        for i in range(70000):
            z.writestr("dir%03d/file%05d.txt" % (i % 100, i), b"")
shutil.rmtree(src, ignore_errors=True)
