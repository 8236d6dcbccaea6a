#!/usr/bin/env bash
# Runs every fuzz target of build/host from seed corpora made by the tests' archive generator and the
# document fixtures, as many at once as the machine has cores (nproc), in batches. Each target runs
# FUZZ_SECONDS (default 30), shortened so that all batches together take about FUZZ_BUDGET seconds
# (default 240), but not under 5 s. Fails on any crash, leak, sanitizer report, unit slower than 10 s
# or memory above the limits.
set -u
cd "$(dirname "$0")/.."
bin=build/host/bin
work=build/host/fuzz
targets=$(ls "$bin"/fuzz_* 2>/dev/null)
[ -n "$targets" ] || { echo "no fuzz targets in $bin"; exit 1; }
jobs=$(nproc)
count=$(echo "$targets" | wc -w)
batches=$(((count + jobs - 1) / jobs))
seconds=${FUZZ_SECONDS:-30}
budget=${FUZZ_BUDGET:-240}
share=$((budget / batches))
[ "$share" -lt 5 ] && share=5
[ "$seconds" -gt "$share" ] && seconds=$share
echo "fuzz: $count targets, $jobs at once in $batches batches of ${seconds} s"
rm -rf "$work/seeds" "$work/logs"
mkdir -p "$work/seeds" "$work/logs"
python3 tests/Drawer/search/make_archives.py "$work/seeds/all" || exit 1
python3 - "$work/seeds/all" <<'PY' || exit 1
# A compact ISO image (19 sectors) and a few patterns, small enough to mutate quickly.
import os, struct, sys
out = sys.argv[1]
sec = lambda: bytearray(2048)
img = [sec() for _ in range(19)]
def record(name, sector, size, flags):
    r = bytearray(33 + len(name) + (len(name) + 1) % 2)
    r[0] = len(r); r[2:6] = struct.pack("<I", sector); r[10:14] = struct.pack("<I", size)
    r[25] = flags; r[32] = len(name); r[33:33 + len(name)] = name
    return bytes(r)
pvd = img[16]; pvd[0] = 1; pvd[1:6] = b"CD001"; pvd[156:156 + 34] = record(b"\0", 18, 2048, 2)
img[17][0] = 255; img[17][1:6] = b"CD001"
root = record(b"\0", 18, 2048, 2) + record(b"\1", 18, 2048, 2) + record(b"A.TXT;1", 0, 0, 0) + record(b"DIR", 18, 2048, 2)
img[18][:len(root)] = root
open(os.path.join(out, "tiny.iso"), "wb").write(b"".join(img))
pats = [b"a*c\0aac", b"^(ab|cd)+e$\0cdabe", b"[^a-z]\\d+\0x12", b"(a|)*b?\0aaaa", b"x\\\\$\0x\\$", b"[]a-]+.\0]-a\n"]
os.makedirs(os.path.join(out, "..", "pattern"), exist_ok=True)
for i, p in enumerate(pats):
    open(os.path.join(out, "..", "pattern", "p%d" % i), "wb").write(p)
PY
status=0
pids=()
names=()
# Waits for the running batch and reports each of its targets.
finish_batch() {
  local i
  for i in "${!pids[@]}"; do
    if wait "${pids[$i]}" && ! grep -qE "ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:" "$work/logs/${names[$i]}.log"; then
      echo "fuzz ${names[$i]}: ok ($(grep -m1 -o 'stat::number_of_executed_units: [0-9]*' "$work/logs/${names[$i]}.log"))"
    else
      echo "fuzz ${names[$i]}: FAILED, see $work/logs/${names[$i]}.log"
      tail -30 "$work/logs/${names[$i]}.log"
      status=1
    fi
  done
  pids=()
  names=()
}
for t in $targets; do
  name=$(basename "$t")
  corpus="$work/seeds/$name"
  mkdir -p "$corpus"
  case "$name" in
    fuzz_pattern) cp "$work/seeds/pattern/"* "$corpus/"; maxlen=1024 ;;
    fuzz_drawers_ini)
      printf '[General]\r\nDrawerRoot=C:\\d\r\n[D0]\r\nName=Inbox\r\nCat=-1\r\n[D1]\r\nRole=2\r\n' |
        iconv -t UTF-16 >"$corpus/utf16.ini"
      printf '\xEF\xBB\xBF[general]\nFolderHistory=a|b\n[D3]\nCat=12\n' >"$corpus/utf8bom.ini"
      maxlen=4096 ;;
    fuzz_document_*)
      # The real producers' documents, plus the archives for the ZIP and tar readers.
      find tests/Drawer/search/documents -maxdepth 1 -type f ! -name '*.sh' -size -100k -exec cp {} "$corpus/" \;
      cp tests/Drawer/search/documents/source/* "$corpus/"
      cp "$work/seeds/all/"*.zip "$work/seeds/all/"*.tar "$corpus/" 2>/dev/null
      maxlen=70000 ;;
    fuzz_preview_*)
      # The preview fixtures of real producers and their sources.
      find tests/Drawer/preview/documents -maxdepth 1 -type f ! -name '*.sh' -exec cp {} "$corpus/" \;
      cp tests/Drawer/preview/documents/source/* "$corpus/"
      maxlen=70000 ;;
    *) cp "$work/seeds/all/"* "$corpus/"; rm -rf "$corpus/src"; rm -f "$corpus/plain.iso" "$corpus/joliet.iso"; maxlen=70000 ;;
  esac
  # No more targets than cores run at once, so a unit slower than 10 s is slow by itself.
  "$t" -max_total_time="$seconds" -rss_limit_mb=1024 -malloc_limit_mb=256 -timeout=10 -max_len="$maxlen" \
    -artifact_prefix="$work/logs/$name-" -print_final_stats=1 "$corpus" >"$work/logs/$name.log" 2>&1 &
  pids+=($!)
  names+=("$name")
  [ "${#pids[@]}" -ge "$jobs" ] && finish_batch
done
finish_batch
exit $status
