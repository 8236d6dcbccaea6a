#!/usr/bin/env bash
# The full-disk search over a loaded 400,000-entry index (host build), against grep and rg counting
# the same names in a file, every reference's output going to a pipe. Figures: our time / the
# reference's (median of 7; below 1 = faster), and the index's heap bytes per entry.
set -eu
cd "$(dirname "$0")/.."
. bench/timing.sh
bench/build_tools.sh
bin=build/bench/bin
paths=build/bench/index_paths.txt
names=build/bench/index_names.txt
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
run() {  # label, our query, grep mode, pattern, rg options
  local ours grep_t rg_t
  read -r entries per mem results ours < <("$bin/index_query_bench" "$paths" "$2")
  grep_t=$(printf %.4f "$(median_time 7 grep "$3" -i -c -e "$4" "$names")")
  rg_t=$(printf %.4f "$(median_time 7 rg -c -i $5 -e "$4" "$names")")
  echo "  $1: $results results (grep counts $(grep "$3" -i -c -e "$4" "$names")); ours ${ours}s," \
    "grep $3 -i -c ${grep_t}s ratio $(ratio "$ours" "$grep_t"), rg -c -i${5:+ $5} ${rg_t}s ratio $(ratio "$ours" "$rg_t")"
}
read -r entries per mem _ _ < <("$bin/index_query_bench" "$paths" x)
echo "  live index: $entries entries, $per bytes per entry, $mem of the UTF-16 bytes of paths and names (aim: at most 1.5)"
run "rare word, whole index scanned" invoice_7777 -F invoice_7777 -F
run "common word, stops at 2048 results" report -F report -F
run "pattern, whole index scanned" 're:^inv[a-z]*_77[0-9]+\.pdf$' -E '^inv[a-z]*_77[0-9]+\.pdf$' ""
