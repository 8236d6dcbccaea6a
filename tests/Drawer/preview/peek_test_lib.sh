# Shared by the hover tests of the drawer program, sourced with the test's arguments BUILD_DIR
# [SHOT_DIR]: what every drawer test shares, peek waits (PEEK_WAIT_MS, default 10 s), icon hovers
# and files put on the Desktop.
# shellcheck shell=bash
# shellcheck source=tests/Drawer/caskel_test_lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/../caskel_test_lib.sh" "$@"
expect_peek() { expect_line waitpeek "$@" ms="${PEEK_WAIT_MS:-10000}"; }  # expect_peek WHAT TOKEN...
hover_icon() {  # the pointer onto row $1's icon, arriving from its left
  local x y
  read -r x y <<<"$(probe rowicon "$1")"
  xdotool mousemove $((x - 2)) "$y"; sleep 0.05; xdotool mousemove "$x" "$y"
}

desk="$WINEPREFIX/drive_c/users/$user/Desktop"
mkdir -p "$desk"
put() {  # put SOURCE NAME SECOND : a copy on the Desktop dated that second of 2024-01-01 00:00
  cp "$1" "$desk/$2"
  touch -d "2024-01-01 00:00:$3" "$desk/$2"
  made+=("$desk/$2")
}
caption_of() {  # the caption the drawer logs for the open peek
  probe caption >/dev/null
  logtext | sed -n 's/.*peek caption=\[\(.*\)\]$/\1/p' | tail -1
}
drawer_memory() {  # "WS PEAK": the drawer's working set and its peak, in MB
  probe memory | sed 's/ws=\([0-9]*\) peak=\([0-9]*\)/\1 \2/'
}
