# Sourced by the benchmarks: wall times of commands whose output goes through a pipe (GNU grep writing
# to /dev/null stops at its first match, so nothing is timed with its output there). Times are taken
# in nanoseconds by the shell itself: a helper process per run would cost more than the runs.
timed_run() { "$@" 2>&1 | cat >/dev/null; }
# Nanoseconds one run of a command takes.
run_ns() {
  local t0 t1
  t0=$(date +%s%N)
  timed_run "$@"
  t1=$(date +%s%N)
  echo $((t1 - t0))
}
seconds() { printf '%d.%06d\n' $(($1 / 1000000000)) $(($1 % 1000000000 / 1000)); }
# Best wall time of N runs of a command, in seconds.
best_time() {
  local runs=$1; shift
  local best="" t
  for _ in $(seq "$runs"); do
    t=$(run_ns "$@")
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  seconds "$best"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f\n", a / b }'; }
# Median wall time of N runs of a command, in seconds.
median_time() {
  local runs=$1; shift
  local times=()
  for _ in $(seq "$runs"); do times+=("$(run_ns "$@")"); done
  seconds "$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")"
}
