# Sourced by the benchmarks: wall times of commands whose output goes through a pipe (GNU grep writing
# to /dev/null stops at its first match, so nothing is timed with its output there).
timed_run() { "$@" 2>&1 | cat >/dev/null; }
# Best wall time of N runs of a command, in seconds.
best_time() {
  local runs=$1; shift
  local best=""
  for _ in $(seq "$runs"); do
    local t0 t1
    t0=$(date +%s.%N)
    timed_run "$@"
    t1=$(date +%s.%N)
    best=$(python3 -c "a=$t1-$t0; b='$best'; print(a if not b or a < float(b) else b)")
  done
  echo "$best"
}
ratio() { python3 -c "print('%.2f' % ($1 / $2))"; }
# Median wall time of N runs of a command, in seconds.
median_time() {
  local runs=$1; shift
  local times=()
  for _ in $(seq "$runs"); do
    local t0 t1
    t0=$(date +%s.%N)
    timed_run "$@"
    t1=$(date +%s.%N)
    times+=("$(python3 -c "print($t1-$t0)")")
  done
  printf '%s\n' "${times[@]}" | sort -g | sed -n "$(( (runs + 1) / 2 ))p"
}
