#!/usr/bin/env bash
# Builds everything and runs every test: the Windows tests under Wine (in isolated prefixes and, without a
# display, Xvfbs of their own) with the host tests and the bounded fuzz runs beside them, the fuzzers at a
# lower priority: the Windows tests mostly wait on the programs, and the fuzzers take the processors they
# leave (not the lowest priority: on a busy machine that could starve a unit past the fuzzers' 10 s bound).
#   SUITE_WINE_JOBS=N   Windows tests at once (default: from the processors and the memory, see wine_jobs)
set -u
cd "$(dirname "$0")/.."
scripts/deps.sh
# The Windows tests' template prefix (half a minute of Wine's own start) is made while the suite builds.
mkdir -p build/win
tests/wine/testenv template build/win/testenv-template build/win/bin >build/win/template.log 2>&1 &
template_pid=$!
scripts/build.sh || exit 1
wait "$template_pid"  # when it failed, the first test run makes it again
status=0
echo "== platform calls outside their doors"
python3 scripts/check_doors.py || status=1
# The host tests and the bounded fuzz runs go beside the Windows tests, which mostly wait on the programs.
(cd build/host && ctest --output-on-failure -j"$(nproc)") >build/host/ctest.out 2>&1 &
host_pid=$!

fuzz_pid=""
if [ -x scripts/fuzz.sh ]; then
  nice -n 10 scripts/fuzz.sh >build/host/fuzz.out 2>&1 &
  fuzz_pid=$!
fi

# Two Windows tests per processor, as far as the memory holds: a test's environment with its programs
# takes up to about 400 MB.
wine_jobs() {
  local cores mem_mb jobs
  cores=$(nproc)
  mem_mb=$(awk '/^MemAvailable:/ {print int($2 / 1024)}' /proc/meminfo)
  jobs=$((cores * 2))
  [ -n "$mem_mb" ] && [ $((mem_mb / 400)) -lt "$jobs" ] && jobs=$((mem_mb / 400))
  [ "$jobs" -lt 2 ] && jobs=2
  echo "$jobs"
}
jobs=${SUITE_WINE_JOBS:-$(wine_jobs)}
# No new test while the load is past four per processor: on a machine busy with other work, fewer at once,
# so that each still gets the processor time its waits allow for. (The tests' own waits on the disk and
# the fuzzers beside them count in the load: a lower bound held a quiet machine to half its tests.)
load=$(($(nproc) * 4))
echo "== Windows tests under Wine, up to $jobs at once (fewer while the load is above $load)"
tests/wine/seed_costs build/win
(cd build/win && ctest --output-on-failure -j"$jobs" --test-load "$load") || status=1

echo "== host tests"
wait "$host_pid" || status=1
cat build/host/ctest.out

if [ -n "$fuzz_pid" ]; then
  echo "== bounded fuzz runs"
  wait "$fuzz_pid" || status=1
  cat build/host/fuzz.out
fi
[ $status -eq 0 ] && echo "ALL TESTS PASSED" || echo "SOME TESTS FAILED"
exit $status
