#!/usr/bin/env bash
# The file_index tool under Wine over fixture trees made outside Wine: it lists exactly what find
# lists there (less the names the index skips, to its depth), a warm build with nothing changed
# keeps fileindex.bin's bytes and one with a new file finds it, and a process killed at random
# points of many saves leaves a file that loads whole.
#   file_index_test.sh BUILD_DIR
# shellcheck source=tests/Drawer/caskel_test_lib.sh
. "$(dirname "$0")/../caskel_test_lib.sh" "$1"
tree=$drive_c/file_index_tree
work=$drive_c/file_index_work
rm -rf "$tree" "$work"
mkdir -p "$work"
trap 'rm -rf "$tree" "$work"' EXIT
# The tool's exit code and what Wine printed of its last run stay beside the work files.
tool() {
  (cd "$work" && wine 'T:\file_index.exe' "$@" </dev/null 2>"$work/tool.err")
  local rc=$?
  echo "$rc" >"$work/tool.rc"
  return $rc
}

python3 - "$tree" <<'PY'
import os, sys
root = sys.argv[1]
names = ["report", "photo", "\u00e9t\u00e9", "\u6587\u6863", "data"]
exts = ["txt", "pdf", "docx", "jpg", "zip"]
count = 0
for a in range(50):
    for b in range(10):
        d = os.path.join(root, "top%d" % a, "%s_%d" % (names[b % 5], b))
        os.makedirs(d)
        for i in range(100):
            open(os.path.join(d, "%s %d.%s" % (names[i % 5], i, exts[i % 5])), "w").close()
# Names the index skips, files and folders alike, and everything below a skipped folder.
for skipped in ["node_modules", "AppData", ".git", "$stuff", "Windows", ".hidden.txt", "Boot", "program files"]:
    p = os.path.join(root, "top0", skipped)
    if "." in skipped[1:]:
        open(p, "w").close()
    else:
        os.makedirs(os.path.join(p, "inner"))
        open(os.path.join(p, "inner", "x.txt"), "w").close()
open(os.path.join(root, "top1", "Windows"), "w").close()  # a file of a skipped name
# A chain deeper than the walk goes.
d = root
for level in range(16):
    d = os.path.join(d, "deep%d" % level)
os.makedirs(d)
PY

expected() {
  (cd "$tree" && find . -mindepth 1 -maxdepth 13 \( -iname node_modules -o -iname appdata -o -name '.*' -o -name '$*' \
      -o -iname windows -o -iname boot -o -iname 'program files' \) -prune -o -print) |
    sed -e 's|^\./|C:\\file_index_tree\\|' -e 's|/|\\|g' | LC_ALL=C sort
}
listed() { tool 'C:\file_index_tree' "$@" | LC_ALL=C sort; }

expected >"$work/expected.txt"
listed >"$work/listed.txt"
if grep -q $'\r' "$work/listed.txt"; then fail "the tool's lines end in CRLF"; fi
n=$(wc -l <"$work/expected.txt")
[ "$n" -gt 50000 ] || fail "fixture has $n entries"
if cmp -s "$work/expected.txt" "$work/listed.txt"; then
  echo "cold build lists what find lists ($n entries)"
else
  fail "cold build differs from find"
  diff "$work/expected.txt" "$work/listed.txt" | head -20
fi
grep -qF 'deep11\deep12' "$work/listed.txt" && ! grep -qF 'deep12\deep13' "$work/listed.txt" || fail "depth limit"

# A query through the same index: folded names (non-ASCII capitals too).
q=$(tool 'C:\file_index_tree' --query $'\u00c9T\u00c9 docx' | wc -l)
e=$(grep -c $'\u00e9t\u00e9 [0-9]*\\.docx$' "$work/expected.txt")
[ "$q" = "$e" ] && [ "$q" -gt 0 ] || fail "query found $q, expected $e"

# Warm: nothing changed keeps the bytes; a new file in one folder is found.
cp "$work/fileindex.bin" "$work/before.bin"
listed >/dev/null
cmp -s "$work/fileindex.bin" "$work/before.bin" || fail "warm build without changes rewrote fileindex.bin"
touch -d '2 minutes ago' "$tree/top7/data_4"  # a different folder time, a new entry in it
echo new >"$tree/top7/data_4/arrived later.txt"
touch "$tree/top7/data_4"
grep -qF 'C:\file_index_tree\top7\data_4\arrived later.txt' <(listed) || fail "warm build missed a new file"
echo "warm builds: unchanged bytes without changes, new file found"

# What is new directly under the walk root is seen by the next warm build and every one after it;
# a file removed from there goes.
same_as_find() {  # label
  expected >"$work/expected.txt"
  listed >"$work/listed.txt"
  cmp -s "$work/expected.txt" "$work/listed.txt" && return 0
  fail "$1: the index differs from find (the tool's exit code $(cat "$work/tool.rc"))"
  grep -v fixme "$work/tool.err" | head -5
  diff "$work/expected.txt" "$work/listed.txt" | head -10
}
mkdir "$tree/NewTop"
echo x >"$tree/NewTop/x.txt"
echo y >"$tree/new_top_file.txt"
same_as_find "new entries under the root"
grep -qF 'C:\file_index_tree\NewTop\x.txt' "$work/listed.txt" || fail "new folder under the root missed"
same_as_find "a second warm build"
rm "$tree/new_top_file.txt"
same_as_find "a file removed from the root"

# A stored index whose folders are gone (or hold NULs) is no reason to skip the disk: without the
# root's own line, and with it but every folder listed below it gone, the root is walked afresh.
root_line=$(head -n 2 "$work/fileindex.bin" | tail -n 1)
case $root_line in D*$'\t''C:\file_index_tree') ;; *) fail "no root line first: $root_line" ;; esac
printf 'FI3\nD0000000000000001\tC:\\file_index_tree\\gone1\nD0000000000000001\tC:\\file_index_tree\\gone2\nFC:\\elsewhere\\f.txt\n' \
  >"$work/fileindex.bin"
same_as_find "an index of gone folders"
{ printf 'FI3\n%s\n' "$root_line"; printf 'D0000000000000001\tC:\\file_index_tree\\gone1\nD0000000000000001\tC:\\\0x\n'; } \
  >"$work/fileindex.bin"
same_as_find "an index of gone folders and a NUL, with the root's line"
echo "roots: new entries and removed files directly under a root, stale indexes walked afresh"

# Kill at random points of 200 saves of a small tree: what is left loads whole.
rm -rf "$tree"/top[2-9]* "$work"/*.bin
small=$(listed | wc -l)
for round in $(seq 1 10); do
  (cd "$work" && exec wine 'T:\file_index.exe' 'C:\file_index_tree' --repeat 200 </dev/null >/dev/null 2>&1) &
  pid=$!
  sleep "0.$((RANDOM % 9 + 1))$((RANDOM % 10))"
  # The Windows process is the launcher's child: it is the one killed, then the launcher.
  for child in $(ps -o pid= --ppid "$pid"); do kill -9 "$child" 2>/dev/null; done
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  # The tool always prints a count (-1 for a file that does not load); no output at all means Wine did
  # not get it going while the killed process was being cleared away, so it is asked again.
  loaded=""
  for _ in 1 2 3; do
    loaded=$(tool 'C:\file_index_tree' --load)
    [ -n "$loaded" ] && break
    sleep 0.5
  done
  [ "$loaded" = "$small" ] || fail "round $round: the file left loads as $loaded entries, wanted $small"
done
echo "killed saves: every file left loads whole ($small entries)"

if [ "$failures" -eq 0 ]; then echo "file_index: 1 passed, 0 failed"; exit 0; fi
echo "file_index: 0 passed, 1 failed"
exit 1
