# Shared by the hover tests of the drawer program, sourced once `build` and `shots` are set: the Wine
# environment, the probe, peek waits (PEEK_WAIT_MS, default 10 s), screenshots, icon hovers and the
# drawer folders.
# shellcheck shell=bash
env=${SUITE_TESTENV:-$build/testenv}
# shellcheck disable=SC1091
. "$env/env.sh"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
probe() { wine 'T:\caskel_probe.exe' "$@" </dev/null 2>/dev/null | tr -d '\r'; }
expect_peek() {  # expect_peek WHAT TOKEN... : waits for the peek state, then checks every token
  local what=$1; shift
  local got; got=$(probe waitpeek "$@" ms="${PEEK_WAIT_MS:-10000}")
  echo "$what: $got"
  local t
  for t in "$@"; do
    case " $got " in *" $t "*) ;; *) fail "$what: wanted $t"; return;; esac
  done
}
shot() { [ -n "$shots" ] && import -window root "$shots/$1.png" 2>/dev/null; }
hover_icon() {  # the pointer onto row $1's icon, arriving from its left
  local x y
  read -r x y <<<"$(probe rowicon "$1")"
  xdotool mousemove $((x - 2)) "$y"; sleep 0.05; xdotool mousemove "$x" "$y"
}

user=$(whoami)
data="$WINEPREFIX/drive_c/users/$user/AppData/Roaming/Caskel"
desk="$WINEPREFIX/drive_c/users/$user/Desktop"
ini="$data/drawers.ini"
mkdir -p "$data" "$desk"
