#!/usr/bin/env bash
# Index builds and content workers under Wine (run by bench/run.sh inside its Wine environment).
# Fixture trees and documents are made here, outside Wine. Figures: our time / the reference's.
#   cold build of a 100,000-file tree against `find | wc -l` on the same tree, and against a bare
#   FindFirstFileW walk in the same prefix; warm build with nothing changed; loading a
#   400,000-entry fileindex.bin; four content workers over 2,000 documents (peak memory) and a
#   content query over their texts against grep -F -c -r over the same texts.
set -u
cd "$(dirname "$0")/.."
. bench/timing.sh
c=$WINEPREFIX/drive_c
tree=$c/index_bench_tree
docs=$c/index_bench_docs
data=$c/index_bench_data
texts=$c/index_bench_texts
rm -rf "$tree" "$docs" "$data" "$texts"
mkdir -p "$data"
trap 'rm -rf "$tree" "$docs" "$data" "$texts"' EXIT
win() { wine "$@" </dev/null 2>/dev/null | tr -d '\r'; }
field() { echo "$1" | tr ' ' '\n' | sed -n "/^$2\$/{n;p}"; }

python3 - "$tree" "$docs" "$data/big.bin" <<'PY'
import os, random, sys, zipfile
tree, docs, big = sys.argv[1:4]
for a in range(100):
    for b in range(10):
        d = os.path.join(tree, "dir%d" % a, "sub%d" % b)
        os.makedirs(d)
        for i in range(100):
            open(os.path.join(d, "file%d.txt" % i), "w").close()
rng = random.Random(5)
words = ["alpha", "budget", "quarter", "figure", "report", "meeting", "notes", "draft", "review", "summary"]
os.makedirs(docs)
for i in range(2000):
    body = " ".join(rng.choice(words) for _ in range(rng.randrange(300, 6000)))
    if i == 1234:
        body += " zanzibar"
    kind = i % 4
    if kind == 0:
        open(os.path.join(docs, "doc%d.txt" % i), "w").write(body)
    elif kind == 1:
        open(os.path.join(docs, "doc%d.md" % i), "w").write("# Title\n\n" + body)
    elif kind == 2:
        open(os.path.join(docs, "doc%d.rtf" % i), "w").write("{\\rtf1\\ansi " + body + "}")
    else:
        with zipfile.ZipFile(os.path.join(docs, "doc%d.docx" % i), "w", zipfile.ZIP_DEFLATED) as z:
            z.writestr("[Content_Types].xml", "<Types/>")
            z.writestr("word/document.xml", "<w:document><w:body><w:p><w:r><w:t>" + body +
                       "</w:t></w:r></w:p></w:body></w:document>")
with open(big, "w") as f:
    f.write("FI3\n")
    for i in range(400000):
        if i % 20 == 0:
            f.write("D01dd8cff8fc3830b\tC:\\Users\\me\\Documents\\project%d\\folder%d\n" % (i % 300, i))
        else:
            f.write("FC:\\Users\\me\\Documents\\project%d\\report_%d.pdf\n" % (i % 300, i))
PY

out=$(win 'T:\bench\index_bench.exe' walk 'C:\index_bench_tree' 'C:\index_bench_data')
find_t=$(best_time 3 sh -c "find '$tree' | wc -l")
cold=$(field "$out" cold); bare=$(field "$out" bare_walk); warm=$(field "$out" warm)
echo "  cold build of $(field "$out" entries) entries: ${cold}s; find | wc -l ${find_t}s ratio $(ratio "$cold" "$find_t");" \
  "bare FindFirstFileW walk ${bare}s ratio $(ratio "$cold" "$bare")"
echo "  warm build, nothing changed: ${warm}s ratio to the cold build $(ratio "$warm" "$cold")"
out=$(win 'T:\bench\index_bench.exe' load 'C:\index_bench_data\big.bin')
wc_t=$(best_time 3 sh -c "cat '$data/big.bin' | wc -l")
echo "  loading a $(field "$out" entries)-entry fileindex.bin: $(field "$out" load)s; cat | wc -l ${wc_t}s ratio" \
  "$(ratio "$(field "$out" load)" "$wc_t")"
out=$(win 'T:\bench\index_bench.exe' content 'C:\index_bench_docs' 'C:\index_bench_texts' zanzibar)
grep_t=$(best_time 3 grep -F -c -r zanzibar "$texts")
query=$(field "$out" query)
echo "  content workers: $(field "$out" extracted) of $(field "$out" documents) documents in $(field "$out" indexing)s," \
  "peak memory above the start $(field "$out" peak_extra_mb) MB (store $(field "$out" store_mb) MB)"
echo "  content query over the store: $(field "$out" results) results in ${query}s; grep -F -c -r ${grep_t}s ratio" \
  "$(ratio "$query" "$grep_t")"
