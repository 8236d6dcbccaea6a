#!/usr/bin/env bash
# Document text: our extractor (extract_text) against the reference tools on the same files.
# Figures: MB/s of each, our time / the reference's time (below 1 = faster), and the share of the
# reference's words that our text holds.
set -eu
cd "$(dirname "$0")/.."
. bench/timing.sh
bench/build_tools.sh
data=build/bench/documents
[ -f "$data/big.docx" ] || python3 bench/make_documents.py "$data"
fixtures=tests/Drawer/search/documents
ours=build/bench/bin/extract_text
agreement() {  # reference output, our output: share of the reference's words (with repeats) that we have
  python3 - "$1" "$2" <<'PY'
import collections, re, sys
w = lambda p: collections.Counter(re.findall(r"[^\W_]+", open(p, encoding="utf-8", errors="replace").read().lower()))
r, o = w(sys.argv[1]), w(sys.argv[2])
print("%.1f%%" % (100.0 * sum(min(c, o[k]) for k, c in r.items()) / max(1, sum(r.values()))))
PY
}
pdftotext_ref() { pdftotext -q -enc UTF-8 "$1" -; }
antiword_ref() { antiword -m UTF-8.txt "$1"; }
docx2txt_ref() { docx2txt "$1" -; }
# label, file, runs over the file, reference command (the file follows)
run() {
  local label=$1 file=$2 repeat=$3; shift 3
  local bytes; bytes=$(stat -c %s "$file")
  many() { for _ in $(seq "$repeat"); do "$@"; done; }
  local ta tb
  ta=$(best_time 3 many "$ours" "$file")
  tb=$(best_time 3 many "$@" "$file")
  "$ours" "$file" >"$data/ours.txt" 2>/dev/null || true
  "$@" "$file" >"$data/ref.txt" 2>/dev/null || true
  python3 - "$label" "$bytes" "$repeat" "$ta" "$tb" "${1%_ref}" "$(agreement "$data/ref.txt" "$data/ours.txt")" <<'PY'
import sys
label, size, rep, ta, tb, tool, agree = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5]), sys.argv[6], sys.argv[7]
mb = size * rep / 1e6
print("%s: ours %.1f MB/s, %s %.1f MB/s, ratio %.2f, words %s" % (label, mb / ta, tool, mb / tb, ta / tb, agree))
PY
}
run "PDF, 400 pages (generated)" "$data/big.pdf" 1 pdftotext_ref
run "PDF, writer letter x20" "$fixtures/letter-writer.pdf" 20 pdftotext_ref
run "PDF, writer report with fonts and a photo x20" "$fixtures/harbour-writer.pdf" 20 pdftotext_ref
run "PDF, groff through ghostscript x20" "$fixtures/manual-gs.pdf" 20 pdftotext_ref
run "DOC, writer report of 250 paragraphs x5" bench/documents/report.doc 5 antiword_ref
run "DOC, writer letter x20" "$fixtures/letter.doc" 20 antiword_ref
run "DOCX, 40,000 paragraphs (generated)" "$data/big.docx" 1 docx2txt_ref
run "DOCX, writer letter x5" "$fixtures/letter.docx" 5 docx2txt_ref
