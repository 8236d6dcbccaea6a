#!/usr/bin/env bash
# Matching 400,000 file names: a plain word and a "re:" pattern (match_lines -c) against
# grep -F -i -c and grep -E -c on the same names. Figures: our time / grep's time.
set -eu
cd "$(dirname "$0")/.."
. bench/timing.sh
bench/build_tools.sh
names=build/bench/names.txt
if [ ! -f "$names" ]; then
  python3 - "$names" <<'PY'
import random, sys
rng = random.Random(7)
words = ["report", "invoice", "photo", "scan", "draft", "notes", "budget", "summary", "data", "backup"]
exts = ["pdf", "docx", "txt", "jpg", "xlsx", "zip", "png"]
with open(sys.argv[1], "w") as f:
    for i in range(400000):
        w = rng.choice(words) + ("_" + rng.choice(words) if rng.random() < 0.4 else "")
        f.write("%s_%d.%s\n" % (w, rng.randrange(100000), rng.choice(exts)))
PY
fi
ours=build/bench/bin/match_lines
ta=$(best_time 3 "$ours" -c report "$names")
tb=$(best_time 3 grep -F -i -c report "$names")
echo "plain word over 400,000 names ($("$ours" -c report "$names") vs $(grep -F -i -c report "$names") hits): ours ${ta}s, grep -F -i ${tb}s, ratio $(ratio "$ta" "$tb")"
pattern='rep[a-z]*_[0-9]+\.pdf$'
ta=$(best_time 3 "$ours" -c "re:$pattern" "$names")
tb=$(best_time 3 grep -E -c "$pattern" "$names")
echo "pattern over 400,000 names ($("$ours" -c "re:$pattern" "$names") vs $(grep -E -c "$pattern" "$names") hits): ours ${ta}s, grep -E ${tb}s, ratio $(ratio "$ta" "$tb")"
