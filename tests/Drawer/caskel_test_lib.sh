# Shared by the tests that drive the drawer program (its test build) under Wine, sourced once `build`
# and `shots` are set: the Wine environment, failures, the probe, screenshots, the drawer's data
# folder, and starting and stopping the program.
# shellcheck shell=bash disable=SC2034
env=${SUITE_TESTENV:-$build/testenv}
# shellcheck disable=SC1091
. "$env/env.sh"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
probe() { wine 'T:\caskel_probe.exe' "$@" </dev/null 2>/dev/null | tr -d '\r'; }
shot() { [ -n "$shots" ] && import -window root "$shots/$1.png" 2>/dev/null; }

user=$(whoami)
data="$WINEPREFIX/drive_c/users/$user/AppData/Roaming/Caskel"
ini="$data/drawers.ini"

# Starts the drawer with the pointer away from the panel, wherever an earlier test of the display
# left it; its process is $caskel.
start_caskel() {
  xdotool mousemove 100 100
  wine 'T:\testbin\Caskel.exe' </dev/null >/dev/null 2>&1 &
  caskel=$!
}
# Closes the drawer (or ends its process) and waits for it to be gone.
stop_caskel() {
  wine 'T:\caskel_probe.exe' close </dev/null >/dev/null 2>&1 || kill "$caskel" 2>/dev/null
  wait "$caskel" 2>/dev/null
}
