#!/usr/bin/env bash
# Scan rates of the full-disk search over a loaded 400,000-entry index (host build), against grep and
# rg counting the same names in a file, every reference's output going to a pipe. Start-up does not
# count: ours runs in-process over 20 passes of the index, the references over 8 million names less
# their own run over an empty file. Figures: nanoseconds per name (median of 7) and ours / the
# reference's (below 1 = faster); the index's heap bytes per entry.
set -eu
cd "$(dirname "$0")/.."
. bench/timing.sh
bench/build_tools.sh
bin=build/bench/bin
paths=build/bench/index_paths.txt
names=build/bench/index_names.txt
many=build/bench/index_names_8m.txt
empty=build/bench/empty.txt
if [ ! -f "$paths" ]; then
  python3 - "$paths" "$names" <<'PY'
import random, sys
rng = random.Random(11)
words = ["report", "invoice", "photo", "scan", "draft", "notes", "budget", "summary", "data", "backup"]
exts = ["pdf", "docx", "txt", "jpg", "xlsx", "zip", "png"]
with open(sys.argv[1], "w") as p, open(sys.argv[2], "w") as n:
    for i in range(400000):
        w = rng.choice(words) + ("_" + rng.choice(words) if rng.random() < 0.4 else "")
        name = "%s_%d.%s" % (w, rng.randrange(100000), rng.choice(exts))
        p.write("C:\\Users\\me\\Documents\\project%d\\%s\\%s\n" % (i % 300, rng.choice(words), name))
        n.write(name + "\n")
PY
fi
if [ ! -f "$many" ]; then
  for _ in $(seq 20); do cat "$names"; done >"$many"
fi
: >"$empty"
lines=$(wc -l <"$many")
# Nanoseconds per name of a reference tool: its run over the 8 million names less its run over none.
per_name() {
  local full none
  full=$(median_time 7 "$@" "$many")
  none=$(median_time 7 "$@" "$empty")
  awk -v f="$full" -v z="$none" -v n="$lines" 'BEGIN { printf "%.1f\n", (f - z) * 1e9 / n }'
}
run() {  # label, our query, grep mode, pattern, rg options, note
  local ours grep_ns rg_ns
  read -r entries per mem results ours < <("$bin/index_query_bench" "$paths" "$2")
  grep_ns=$(per_name grep "$3" -i -c -e "$4")
  rg_ns=$(per_name rg -c -i $5 -e "$4")
  echo "  $1: $results results (grep counts $(grep "$3" -i -c -e "$4" "$names")${6:+; $6}); ns a name: ours $ours," \
    "grep $3 -i -c $grep_ns (ratio $(ratio "$ours" "$grep_ns")), rg -c -i${5:+ $5} $rg_ns (ratio $(ratio "$ours" "$rg_ns"))"
}
read -r entries per mem _ _ < <("$bin/index_query_bench" "$paths" x)
echo "  live index: $entries entries, $per bytes per entry, $mem of the UTF-16 bytes of paths and names (aim: at most 1.5)"
echo "  scan rates (aims: words at or below grep's, \"re:\" within 1.5 of it):"
run "rare word, whole index scanned" invoice_7777 -F invoice_7777 -F
run "common word" report -F report -F "ours stops at 2,048 results, grep and rg count all, so its rate is not a scan rate"
run "pattern, whole index scanned" 're:^inv[a-z]*_77[0-9]+\.pdf$' -E '^inv[a-z]*_77[0-9]+\.pdf$' ""
