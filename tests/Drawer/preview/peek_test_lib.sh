# Shared by the hover tests of the drawer program, sourced once `build` and `shots` are set: what
# every drawer test shares, peek waits (PEEK_WAIT_MS, default 10 s), icon hovers and the Desktop.
# shellcheck shell=bash
# shellcheck source=tests/Drawer/caskel_test_lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/../caskel_test_lib.sh"
expect_peek() {  # expect_peek WHAT TOKEN... : waits for the peek state, then checks every token
  local what=$1; shift
  local got; got=$(probe waitpeek "$@" ms="${PEEK_WAIT_MS:-10000}")
  echo "$what: $got"
  local t
  for t in "$@"; do
    case " $got " in *" $t "*) ;; *) fail "$what: wanted $t"; return;; esac
  done
}
hover_icon() {  # the pointer onto row $1's icon, arriving from its left
  local x y
  read -r x y <<<"$(probe rowicon "$1")"
  xdotool mousemove $((x - 2)) "$y"; sleep 0.05; xdotool mousemove "$x" "$y"
}

desk="$WINEPREFIX/drive_c/users/$user/Desktop"
mkdir -p "$data" "$desk"
