#!/usr/bin/env bash
# Matching 400,000 lines, a plain word and a "re:" pattern, against two references on the same file
# in the same run: grep -F -i -c / grep -E -i -c, and ripgrep (rg -c -i -F / rg -c -i, case folding
# by Unicode rules); on synthetic file names and on the paths of this machine. References are timed
# with their output through a pipe. Figures (median of 7, our time / the reference's time, below 1 = faster):
#   in memory: names already loaded, matched as the filter matches them, and as the full-disk
#              search scans its index (names case-folded when it is built);
#   whole tool: match_lines -c, reading and converting the file.
set -eu
cd "$(dirname "$0")/.."
. bench/timing.sh
bench/build_tools.sh
bin=build/bench/bin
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
paths=build/bench/paths.txt
(find / -xdev 2>/dev/null || true) | head -n 400000 >"$paths"

figure() {  # label, our seconds, grep's seconds, ripgrep's seconds
  echo "  $1: ours ${2}s; grep ${3}s, ratio $(ratio "$2" "$3"); rg ${4}s, ratio $(ratio "$2" "$4")"
}
run_case() {  # file, label, our query, grep options, pattern[, aim]; rg takes -F like grep and -E as its default
  local file=$1 label=$2 query=$3 gopt=$4 gpat=$5 aim=${6:-}
  local ropt=()
  [ "$gopt" = -F ] && ropt=(-F)
  local ref rref mem folded tool
  ref=$(median_time 7 grep "$gopt" -i -c -e "$gpat" "$file")
  rref=$(median_time 7 rg "${ropt[@]}" -i -c -e "$gpat" "$file")
  read -r hits mem < <("$bin/name_match_bench" "$query" "$file")
  read -r fhits folded < <("$bin/name_match_bench" --folded "$query" "$file")
  tool=$(median_time 7 "$bin/match_lines" -c "$query" "$file")
  echo "$label ($(wc -l <"$file") lines; hits: ours $hits, folded names $fhits," \
    "grep $gopt -i $(grep "$gopt" -i -c -e "$gpat" "$file" || true), rg ${ropt[*]:+${ropt[*]} }-i $(rg "${ropt[@]}" -i -c -e "$gpat" "$file" || true))"
  figure "in memory" "$mem" "$ref" "$rref"
  figure "in memory, case-folded names" "$folded" "$ref" "$rref"
  figure "whole match_lines" "$tool" "$ref" "$rref"
  if [ -n "$aim" ]; then
    echo "  aim: whole match_lines within $aim of grep: $(awk -v r="$(ratio "$tool" "$ref")" -v a="$aim" \
      'BEGIN { print (r <= a ? "met" : "missed") }')"
  fi
}
run_case "$names" "synthetic names, plain word 'report'" report -F report
run_case "$names" "synthetic names, pattern" 're:rep[a-z]*_[0-9]+\.pdf$' -E 'rep[a-z]*_[0-9]+\.pdf$'
run_case "$paths" "paths of this machine, plain word 'python'" python -F python
run_case "$paths" "paths of this machine, plain word 'share' (s folds from U+017F too)" share -F share
run_case "$paths" "paths of this machine, rare plain word 'kiosk' (k folds from U+212A too)" kiosk -F kiosk
run_case "$paths" "paths of this machine, pattern" 're:lib/python[0-9.]+/.*\.pyc?$' -E 'lib/python[0-9.]+/.*\.pyc?$'
run_case "$paths" "paths of this machine, pattern with an optional group and alternations" \
  're:/(lib|share)/(python|perl)[0-9.]*(/dist-packages)?/.*\.(py|pm)$' \
  -E '/(lib|share)/(python|perl)[0-9.]*(/dist-packages)?/.*\.(py|pm)$' 1.5
