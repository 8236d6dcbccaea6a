#!/usr/bin/env bash
# Builds everything and runs every test: the host tests, then the Windows tests under Wine
# (in an isolated prefix and, without a display, an Xvfb of their own).
set -u
cd "$(dirname "$0")/.."
scripts/build.sh || exit 1
status=0
echo "== platform calls outside their doors"
python3 scripts/check_doors.py || status=1
echo "== host tests"
(cd build/host && ctest --output-on-failure -j"$(nproc)") || status=1
echo "== Windows tests under Wine"
(cd build/win && ctest --output-on-failure -j4) || status=1
if [ -x scripts/fuzz.sh ]; then
  echo "== bounded fuzz runs"
  scripts/fuzz.sh || status=1
fi
[ $status -eq 0 ] && echo "ALL TESTS PASSED" || echo "SOME TESTS FAILED"
exit $status
