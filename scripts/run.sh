#!/usr/bin/env bash
# Builds the installer with the two tools it carries (not the tests, not the host tree), installs them and
# starts them under Wine. Uses the current display, or an Xvfb of its own (then a screenshot is the way to
# see it: DISPLAY=<shown> import -window root shot.png).
# The run keeps its own Wine prefix in build/run; stop with: tests/wine/testenv down build/run
set -eu
cd "$(dirname "$0")/.."
scripts/build.sh programs
root=$(pwd)
if [ ! -f build/run/env.sh ]; then
  tests/wine/testenv up "$root/build/run" "$root/build/win/bin"
fi
# shellcheck disable=SC1091
. build/run/env.sh
# The installer, run silently, installs both tools into the per-user programs folder and starts them.
wine 'T:\Orvella.exe' /silent </dev/null >/dev/null 2>&1
echo "Orvella installed and started Lumvex and Caskel on DISPLAY=$DISPLAY (prefix $WINEPREFIX)"
