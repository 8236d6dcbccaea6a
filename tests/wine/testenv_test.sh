#!/usr/bin/env bash
# `testenv up` on a folder a run left behind: the new prefix gets a live display of its own, or the
# caller's DISPLAY, never the old run's; `down` then ends only the Xvfb that `up` started. A prefix
# copied from the template shares only its DLLs with it, and `down` ends the environments that tests
# left in DIR.d.
#   testenv_test.sh DIR BINDIR TEMPLATE
set -u
dir=$1 bin=$2 template=$3
testenv=$(dirname "$(readlink -f "$0")")/testenv
fail=0
check() { if ! eval "$1"; then echo "FAIL: $2"; fail=1; fi; }
value() { sed -n "s/.* $1='\([^']*\)'.*/\1/p" "$dir/env.sh"; }
alive() { [ -n "$1" ] && kill -0 "$1" 2>/dev/null; }
own_xvfb=""
cleanup() {
  "$testenv" down "$dir" >/dev/null 2>&1
  [ -n "$own_xvfb" ] && kill "$own_xvfb" 2>/dev/null
  "$testenv" down "$dir.d/stopped" >/dev/null 2>&1
  rm -rf "$dir" "$dir.d"
}
trap cleanup EXIT

unset DISPLAY
rm -rf "$dir"
"$testenv" up "$dir" "$bin" "$template" || { echo "FAIL: first up"; exit 1; }
first_pid=$(value SUITE_XVFB_PID) first_display=$(value DISPLAY)
check 'alive "$first_pid"' "the first up started no Xvfb ($first_pid)"

# The copy writes no file of the template: the registry and the programs are its own, the DLLs links.
prefix=$dir/home/prefix
check '[ "$(stat -c %h "$prefix/system.reg")" = 1 ]' "system.reg is shared with the template"
check '[ "$(stat -c %h "$prefix/drive_c/windows/system32/cmd.exe")" = 1 ]' "cmd.exe is shared with the template"
check '[ "$(stat -c %h "$prefix/drive_c/windows/system32/kernel32.dll")" -gt 1 ]' "kernel32.dll is a copy"
check '[ "$(readlink "$prefix/dosdevices/t:")" = "$(realpath "$bin")" ]' "drive T: is $(readlink "$prefix/dosdevices/t:")"
check '[ ! -e "$prefix/dosdevices/z:" ]' "the copy has a Z: drive"

# As after an interrupted run: env.sh is still there.
"$testenv" up "$dir" "$bin" "$template" || { echo "FAIL: second up"; exit 1; }
second_pid=$(value SUITE_XVFB_PID) second_display=$(value DISPLAY)
check '! alive "$first_pid"' "the old run's Xvfb $first_pid still runs"
check 'alive "$second_pid"' "the second up has no live Xvfb of its own (SUITE_XVFB_PID='$second_pid')"
check '[ -e "/tmp/.X11-unix/X${second_display#:}" ]' "the second up's display $second_display is gone"

# A caller's own display is kept, and left running by down.
for n in $(seq 200 299); do
  [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ] && continue
  Xvfb :$n -screen 0 640x480x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
  own_xvfb=$!
  for _ in $(seq 1 100); do
    [ -e /tmp/.X11-unix/X$n ] && [ "$(tr -d ' \n' </tmp/.X$n-lock 2>/dev/null)" = "$own_xvfb" ] && break
    kill -0 "$own_xvfb" 2>/dev/null || break
    sleep 0.05
  done
  sleep 0.1
  alive "$own_xvfb" && break  # else the number was taken meanwhile: the next one
done
DISPLAY=:$n "$testenv" up "$dir" "$bin" "$template" || { echo "FAIL: third up"; exit 1; }
check '[ "$(value DISPLAY)" = ":$n" ]' "the caller's DISPLAY :$n became $(value DISPLAY)"
check '[ -z "$(value SUITE_XVFB_PID)" ]' "up started an Xvfb beside the caller's display"
check '! alive "$second_pid"' "the second run's Xvfb $second_pid still runs"
"$testenv" down "$dir"
check 'alive "$own_xvfb"' "down ended the caller's Xvfb"

# Starts at the same moment each get a display of their own that stays up.
unset DISPLAY
ups=()
for k in 1 2 3; do
  "$testenv" up "$dir/at-once-$k" "$bin" "$template" >/dev/null 2>&1 &
  ups+=($!)
done
wait "${ups[@]}"
displays=""
for k in 1 2 3; do
  d=$dir/at-once-$k
  pid=$(sed -n "s/.* SUITE_XVFB_PID='\([^']*\)'.*/\1/p" "$d/env.sh" 2>/dev/null)
  check 'alive "$pid"' "start $k at the same moment has no live Xvfb of its own ('$pid')"
  displays="$displays $(sed -n "s/.* DISPLAY='\([^']*\)'.*/\1/p" "$d/env.sh" 2>/dev/null)"
  "$testenv" down "$d"
done
check '[ "$(echo $displays | tr " " "\n" | sort -u | wc -l)" = 3 ]' "starts at the same moment shared a display:$displays"

# An environment a stopped test left in DIR.d ends with the run's.
"$testenv" up "$dir" "$bin" "$template" >/dev/null 2>&1
"$testenv" up "$dir.d/stopped" "$bin" "$template" >/dev/null 2>&1
left_pid=$(sed -n "s/.* SUITE_XVFB_PID='\([^']*\)'.*/\1/p" "$dir.d/stopped/env.sh" 2>/dev/null)
check 'alive "$left_pid"' "the left environment has no live Xvfb ('$left_pid')"
"$testenv" down "$dir"
check '! alive "$left_pid"' "down left the stopped test's Xvfb $left_pid running"
check '[ ! -e "$dir.d/stopped" ]' "down left the stopped test's folder"
exit $fail
