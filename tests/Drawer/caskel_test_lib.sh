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

# The drawer's log.txt as UTF-8 text ($log is set by the test).
logtext() { iconv -f UTF-16LE -t UTF-8 "$log" 2>/dev/null | sed '1s/^\xEF\xBB\xBF//' | tr -d '\r'; }
# The newest "view" block the drawer logged: its header line, then "i path" per row.
view() {
  probe rows >/dev/null
  logtext | awk '/\] view browse=/ { block = $0 "\n"; next } /\] row [0-9]+ \[/ { sub(/^\[[^]]*\] row /, ""); block = block $0 "\n" } END { printf "%s", block }'
}
row_of() { view | WANT=$1 awk 'NR > 1 { i = $1; sub(/^[0-9]+ \[/, ""); sub(/\]$/, ""); if ($0 == ENVIRON["WANT"]) { print i; exit } }'; }
wait_view() {  # wait_view TEXT : the view header holds TEXT within 10 s
  local v
  for _ in $(seq 1 50); do v=$(view | head -1); case "$v" in *"$1"*) return 0;; esac; sleep 0.2; done
  echo "view now: $v"
  return 1
}

# Makes the recorder the prefix's handler for .txt (Wine's shell reads associations from the
# machine's classes only, HKCR does not merge the user's); restore_txt_handler puts the old one back.
register_txt_recorder() {
  old_txt=$(wine reg query 'HKCR\.txt' /ve </dev/null 2>/dev/null | tr -d '\r' | sed -n 's/^ *(Default) *REG_SZ *//p')
  had_txt=$(wine reg query 'HKCR\.txt' </dev/null >/dev/null 2>&1 && echo 1)
  wine reg add 'HKCR\.txt' /ve /d CaskelTestText /f </dev/null >/dev/null 2>&1
  wine reg add 'HKCR\CaskelTestText\shell\open\command' /ve /d '"T:\argv_recorder.exe" "%1"' /f \
    </dev/null >/dev/null 2>&1
}
restore_txt_handler() {
  if [ -n "$had_txt" ]; then
    wine reg add 'HKCR\.txt' /ve /d "$old_txt" /f </dev/null >/dev/null 2>&1
  else
    wine reg delete 'HKCR\.txt' /f </dev/null >/dev/null 2>&1
  fi
  wine reg delete 'HKCR\CaskelTestText' /f </dev/null >/dev/null 2>&1
}
