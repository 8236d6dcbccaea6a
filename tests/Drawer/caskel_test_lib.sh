# Shared by the tests that drive the drawer program (its test build) under Wine, sourced with the
# test's arguments BUILD_DIR [SHOT_DIR]: the Wine environment, failures, the probe, screenshots, the
# drawer's data folder, starting and stopping the program, the pointer on the strip and the panel,
# waits on the log and the view, drags from another program and the recorder that opens .txt files.
# shellcheck shell=bash disable=SC2034
set -u
build=$1
shots=${2:-}
env=${SUITE_TESTENV:-$build/testenv}
# shellcheck disable=SC1091
. "$env/env.sh"
# Wine takes the user's language from LC_ALL more reliably than from LANG.
if [ -n "${LANG:-}" ] && [ -z "${LC_ALL:-}" ]; then export LC_ALL="$LANG"; fi
failures=0
fail() {  # with what the drawer last logged, for a failure seen only elsewhere
  echo "FAIL: $*"
  failures=$((failures + 1))
  logtext | tail -8 | sed 's/^/  drawer log: /'
}
probe() {
  local out
  out=$(wine 'T:\caskel_probe.exe' "$@" </dev/null 2>/dev/null | tr -d '\r')
  # Every answer has a line: nothing at all is a start of the probe that failed (seen once on a loaded
  # machine) or a drawer busy past the probe's 3 s (seen on 2 cores), and a question is asked again.
  for _ in 1 2 3; do
    [ -z "$out" ] || break
    case "$1" in
      state | wait | waitpeek | geometry | point | peek | rowicon | release) ;;
      *) break ;;
    esac
    out=$(wine 'T:\caskel_probe.exe' "$@" </dev/null 2>/dev/null | tr -d '\r')
  done
  [ -z "$out" ] || printf '%s\n' "$out"
}
shot() { [ -n "$shots" ] && import -window root "$shots/$1.png" 2>/dev/null; }

user=$(whoami)
drive_c=$WINEPREFIX/drive_c
data="$drive_c/users/$user/AppData/Roaming/Caskel"
ini="$data/drawers.ini"
log="$data/log.txt"
mkdir -p "$data"

# expect_line wait|waitpeek WHAT TOKEN... : the probe waits for its state or peek line to hold every
# token (10 s, or as a token ms=N says); the line is printed and a missing token fails WHAT.
expect_line() {
  local cmd=$1 what=$2 got t
  shift 2
  got=$(probe "$cmd" "$@")
  echo "$what: $got"
  for t in "$@"; do
    case "$t" in ms=*) continue;; esac
    case " $got " in *" $t "*) ;; *) fail "$what: wanted $t"; return;; esac
  done
}
expect() { expect_line wait "$@"; }  # expect WHAT TOKEN... : the drawer's state

# Files and folders the test made, removed at its end.
made=()
# Starts the drawer with the pointer away from the panel, wherever an earlier test of the display
# left it; its process is $caskel. When the test ends, the drawer is stopped, drawers.ini and all
# of $made are removed, and the test's own `cleanup` runs if it has one.
start_caskel() {
  xdotool mousemove 100 100
  wine 'T:\testbin\Caskel.exe' </dev/null >/dev/null 2>&1 &
  caskel=$!
  trap end_caskel_test EXIT
}
end_caskel_test() {
  stop_caskel
  rm -rf "$ini" "${made[@]}"
  if declare -F cleanup >/dev/null; then cleanup; fi
}
# Closes the drawer (or ends its process) and waits for it to be gone.
stop_caskel() {
  wine 'T:\caskel_probe.exe' close </dev/null >/dev/null 2>&1 || kill "$caskel" 2>/dev/null
  wait "$caskel" 2>/dev/null
}
# Ends the drawer's Windows process (the launcher's child) and the launcher at once, as a crash does.
kill_caskel() {
  for child in $(ps -o pid= --ppid "$caskel"); do kill -9 "$child" 2>/dev/null; done
  kill -9 "$caskel" 2>/dev/null
  wait "$caskel" 2>/dev/null
}
wait_started() {  # wait_started TABS : the drawer is up with TABS tabs within 60 s (slow on a busy machine)
  probe wait "tabs=$1" ms=60000 >/dev/null || { fail "the drawer did not start with $1 tabs"; return 1; }
}
# open_tab_rows TABS TAB ROWS : once the drawer shows TABS tabs, opens tab TAB at rest until it lists
# ROWS rows (the first scan may still be on its way); $rows holds what it listed last.
open_tab_rows() {
  wait_started "$1"
  for _ in $(seq 1 200); do
    rows=$(probe opentab "$2")
    [ "$rows" = "rows $3" ] && return 0
    sleep 0.1
  done
  fail "tab $2 lists '$rows', wanted $3 rows"
  return 1
}

# The drawer window's edges ($left $top $right $bottom), its middle row ($mid_y) and all the
# probe's geometry lines ($geo).
read_geometry() {
  geo=$(probe geometry)
  read -r _ left top right bottom <<<"$(grep '^window' <<<"$geo")"
  mid_y=$(( (top + bottom) / 2 ))
}
# The pointer onto the edge handle from outside (read_geometry first): the strip slides out;
# false when it is not out within 10 s.
reveal_strip() {
  xdotool mousemove $((right - 11)) "$mid_y"
  sleep 0.2
  xdotool mousemove $((right - 10)) "$mid_y"
  probe wait strip=in >/dev/null
}
# open_drawer [TAB] : the strip revealed and the pointer onto tab TAB (default 0): its drawer opens
# and comes to rest.
open_drawer() {
  local tab=${1:-0} x y
  reveal_strip
  read -r x y <<<"$(probe geometry | grep "^tab$tab " | cut -d' ' -f2-)"
  xdotool mousemove "$x" "$y"
  probe wait "tab=$tab" drawer=in timer=0 >/dev/null || fail "drawer $tab did not open"
}
# The pointer away from the panel; waits until the drawer has retracted.
move_away() {
  xdotool mousemove 100 100
  probe wait drawer=out >/dev/null
}
click_at() {  # click_at X Y [REPEAT [BUTTON]] : the pointer there, then REPEAT clicks (default 1 of button 1)
  xdotool mousemove "$1" "$2"
  sleep 0.15
  xdotool click --repeat "${3:-1}" --delay 60 "${4:-1}"
}
# click_point [-2|-r] WHAT... : clicks the point `probe point WHAT...` gives (a double click with
# -2, the right button with -r), then waits past the double-click time, so the next click is not
# its second half.
click_point() {
  local repeat=1 button=1 x y
  case "$1" in -2) repeat=2; shift;; -r) button=3; shift;; esac
  read -r x y <<<"$(probe point "$@")"
  [ -n "${x:-}" ] || { fail "no point for $*"; return 1; }
  click_at "$x" "$y" "$repeat" "$button"
  sleep 0.6
}
# drag PATH... : an OLE drag of the files from another program, begun by a press on its window at
# 100,100 as in a file manager, carried over the closed panel (it opens the first drawer, the pointer
# never touches the strip) and dropped on its body (read_geometry first). Fails when the drag ends
# before the button is released or the drop is not taken as a copy.
drag() {
  move_away
  local drag root_id under try
  # A start that ends at once without a word (seen on a loaded machine, as with the probe) is tried again.
  for try in 1 2 3; do
    wine 'T:\drag_files.exe' "$@" </dev/null >"$env/drag.out" 2>"$env/drag.err" &
    drag=$!
    for _ in $(seq 1 600); do
      grep -q ready "$env/drag.out" 2>/dev/null && break
      kill -0 $drag 2>/dev/null || break
      sleep 0.1
    done
    grep -q ready "$env/drag.out" 2>/dev/null && break
    # what the drag program said, for a failure seen only elsewhere
    if kill -0 $drag 2>/dev/null; then echo "drag program still starting"; else wait $drag; echo "drag program ended with $? (start $try)"; fi
    tail -5 "$env/drag.err"
    kill -0 $drag 2>/dev/null && break
  done
  # Wine knows the button is down only when the press lands on one of its windows: wait until X
  # shows the program's window under the pointer.
  root_id=$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
  for _ in $(seq 1 100); do
    under=$(xdotool getmouselocation --shell | sed -n 's/^WINDOW=//p')
    [ -n "$under" ] && [ "$under" != $((root_id)) ] && break
    sleep 0.1
  done
  xdotool mousedown 1
  for _ in $(seq 1 300); do grep -q dragging "$env/drag.out" 2>/dev/null && break; sleep 0.1; done
  grep -q dragging "$env/drag.out" 2>/dev/null || fail "the drag did not begin"
  sleep 0.3
  for step in 300 500 700 900 $((right - 200)) $((right - 100)); do xdotool mousemove "$step" "$mid_y"; sleep 0.15; done
  probe wait tab=0 drawer=in ms=10000 >/dev/null || fail "dragging over the closed panel did not open the first drawer"
  sleep 0.5
  shot "drag$#"
  grep -q '^hr=' "$env/drag.out" && fail "the drag ended before the button was released"
  xdotool mouseup 1
  for _ in $(seq 1 100); do kill -0 $drag 2>/dev/null || break; sleep 0.1; done
  kill $drag 2>/dev/null
  echo "drag: $(tr -d '\r' <"$env/drag.out" | tr '\n' ' ')"
  tr -d '\r' <"$env/drag.out" | grep -q ' effect=1$' || fail "the drop was not taken as a copy"
}

# drag_row_out PATH [PART] : with another program's window at 100,100 (300 x 300) taking drops, opens
# the first drawer and drags the row of PATH out onto that window, pressed on its icon (PART 0, the
# default) or its name (1, where a rest on a folder's icon would open its peek); $dropped holds what the
# program got.
drag_row_out() {
  local catcher r x y
  wine 'T:\drop_catcher.exe' 100 100 300 300 </dev/null >"$env/catch.out" 2>/dev/null &
  catcher=$!
  for _ in $(seq 1 100); do grep -q ready "$env/catch.out" 2>/dev/null && break; sleep 0.1; done
  open_drawer
  r=$(wait_row "$1")
  read -r x y <<<"$(probe point row "${r:-0}" "${2:-0}")"
  xdotool mousemove "$x" "$y"
  sleep 0.2
  xdotool mousedown 1
  for step in 4 12 30 80 200 400; do xdotool mousemove $((x - step)) "$y"; sleep 0.1; done
  xdotool mousemove 250 250
  sleep 0.5
  xdotool mouseup 1
  for _ in $(seq 1 100); do kill -0 $catcher 2>/dev/null || break; sleep 0.1; done
  kill $catcher 2>/dev/null
  dropped=$(tr -d '\r' <"$env/catch.out" | grep -v ready)
}

# The Wine process of this prefix's drawer, and the peak resident memory in MiB of a process.
caskel_unix_pid() {
  local p
  for p in $(pgrep -f 'testbin.Caskel\.exe'); do
    tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" && { echo "$p"; return; }
  done
}
peak_mib() { awk '/^VmHWM:/ { print int($2 / 1024) }' "/proc/$1/status" 2>/dev/null; }

# The drawer's log.txt as UTF-8 text.
logtext() { iconv -f UTF-16LE -t UTF-8 "$log" 2>/dev/null | sed '1s/^\xEF\xBB\xBF//' | tr -d '\r'; }
wait_log() {  # wait_log TEXT [TENTHS] : the log holds TEXT within TENTHS of a second (default 200)
  for _ in $(seq 1 "${2:-200}"); do logtext | grep -qF -- "$1" && return 0; sleep 0.1; done
  echo "log now:"
  logtext | tail -5
  return 1
}
# The newest "view" block the drawer logged: its header line, then "i path" per row.
view() {
  probe rows >/dev/null
  logtext | awk '/\] view browse=/ { block = $0 "\n"; next } /\] row [0-9]+ \[/ { sub(/^\[[^]]*\] row /, ""); block = block $0 "\n" } END { printf "%s", block }'
}
row_of() { view | WANT=$1 awk 'NR > 1 { i = $1; sub(/^[0-9]+ \[/, ""); sub(/\]$/, ""); if ($0 == ENVIRON["WANT"]) { print i; exit } }'; }
wait_view() {  # wait_view TEXT : the view header holds TEXT within 30 s (a busy machine scans slowly)
  local v
  for _ in $(seq 1 150); do v=$(view | head -1); case "$v" in *"$1"*) return 0;; esac; sleep 0.2; done
  echo "view now: $v"
  return 1
}
# wait_row PATH [SECONDS] : prints the row of PATH once the view lists it (within 30 s by default).
wait_row() {
  local r
  for _ in $(seq 1 $((${2:-30} * 5))); do r=$(row_of "$1"); [ -n "$r" ] && { echo "$r"; return 0; }; sleep 0.2; done
  echo "view now: $(view)" >&2
  return 1
}

# Makes the recorder the prefix's handler for .txt (Wine's shell reads associations from the
# machine's classes only, HKCR does not merge the user's); the programs the drawer starts write
# their command lines to $record. restore_txt_handler puts the old handler back.
register_txt_recorder() {
  record="$drive_c/argv_record.txt"
  export ARGV_RECORD='C:\argv_record.txt'
  rm -f "$record"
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
  rm -f "$record"
}
recorded() {  # waits up to 20 s for the recorder's command line, prints it and removes it
  for _ in $(seq 1 200); do [ -f "$record" ] && break; sleep 0.1; done
  [ -f "$record" ] && { tr -d '\r' <"$record"; rm -f "$record"; }
}
# opened ACTION... : does the ACTION that opens an item with its handler and sets $got to what the
# recorder got. Where Wine could not start the handler (the drawer logs "open failed err=11", what
# Wine's shell says for any process it could not start; seen once on a loaded machine), the ACTION is
# done again.
opened() {
  local before
  before=$(logtext | grep -c 'open failed err=11 ')
  "$@"
  got=$(recorded)
  if [ -z "$got" ] && [ "$(logtext | grep -c 'open failed err=11 ')" -gt "$before" ]; then
    echo "the handler did not start; once more"
    "$@"
    got=$(recorded)
  fi
}
