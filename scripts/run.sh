#!/usr/bin/env bash
# Builds the suite and starts it under Wine. Uses the current display, or an Xvfb of its own
# (then a screenshot is the way to see it: DISPLAY=<shown> import -window root shot.png).
# The run keeps its own Wine prefix in build/run; stop with: tests/wine/testenv down build/run
set -eu
cd "$(dirname "$0")/.."
scripts/build.sh
root=$(pwd)
if [ ! -f build/run/env.sh ]; then
  tests/wine/testenv up "$root/build/run" "$root/build/win/bin"
fi
# shellcheck disable=SC1091
. build/run/env.sh
wine 'T:\Caskel.exe' </dev/null >/dev/null 2>&1 &
wine 'T:\Lumvex.exe' </dev/null >/dev/null 2>&1 &
echo "Caskel and Lumvex started on DISPLAY=$DISPLAY (prefix $WINEPREFIX)"
