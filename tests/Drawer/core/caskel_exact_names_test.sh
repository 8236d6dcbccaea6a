#!/usr/bin/env bash
# Names that end in a dot or a blank beside their look-alikes without it, in the drawer program (its
# test build) under Wine: for rep. / rep, "z " / z, the folder foo. / foo and rec.txt. / rec.txt, the
# shell menu's Copy and Cut put the exact item on the clipboard, a drag out hands over the exact item,
# a click never opens the look-alike (the shell would, so it is refused and logged), and the shell
# menu's Delete removes the exact item and leaves the look-alike whole. Bytes are compared throughout.
#   caskel_exact_names_test.sh BUILD_DIR [SHOT_DIR]   (SHOT_DIR: keep screenshots there)
# shellcheck source=tests/Drawer/caskel_test_lib.sh
. "$(dirname "$0")/../caskel_test_lib.sh" "$@"

root="$drive_c/exact_names"
rm -rf "$root" "$log"
mkdir -p "$root"
made+=("$root")
names=('rep.' 'z ' 'foo.' 'rec.txt.')
for n in "${names[@]}"; do
  like=${n%?}
  if [ "$n" = foo. ]; then
    mkdir -p "$root/$n" "$root/$like"
    printf 'B %s' "$n" >"$root/$n/inner.txt"
    printf 'A %s' "$like" >"$root/$like/inner.txt"
  else
    printf 'B %s' "$n" >"$root/$n"
    printf 'A %s' "$like" >"$root/$like"
  fi
done
printf '\xef\xbb\xbf[General]\r\nCount=1\r\nDrawerRoot=C:\\exact_names\r\n[D0]\r\nName=Inbox\r\nCat=-1\r\n' >"$ini"
# rec.txt would open with the recorder: it must never be started for rec.txt.
register_txt_recorder
cleanup() { restore_txt_handler; }

win() { printf 'C:\\exact_names\\%s' "$1"; }
# The bytes of the item a Windows path names (of a folder: its inner.txt); "gone" when it is not there.
bytes_of() {
  local u="$drive_c/${1#C:\\}"
  u=${u//\\//}
  if [ -d "$u" ]; then cat "$u/inner.txt"; elif [ -e "$u" ]; then cat "$u"; else printf gone; fi
}
# wait_count TEXT N : the log holds TEXT at least N times within 20 s.
wait_count() {
  for _ in $(seq 1 200); do [ "$(logtext | grep -cF -- "$1")" -ge "$2" ] && return 0; sleep 0.1; done
  return 1
}
# verb NAME VERB : the shell menu's VERB on the row of NAME, waited for.
verb() {
  local r
  r=$(wait_row "$(win "$1")") || { fail "no row of '$1'"; return 1; }
  local before
  before=$(logtext | grep -cF -- "verb $2 ran=")
  probe verb "$r" "$2"
  wait_count "verb $2 ran=" $((before + 1)) || fail "$2 of '$1' did not run"
  logtext | grep -F -- "verb $2 ran=" | tail -1 | grep -q 'ran=1' || fail "$2 of '$1': the menu had no such command"
}

start_caskel
wait_started 1
read_geometry
open_drawer
shot listed

for n in "${names[@]}"; do
  for v in copy cut; do
    probe clipfiles >/dev/null
    verb "$n" "$v"
    got=$(probe clipfiles)
    [ "$got" = "$(win "$n")" ] || fail "$v of '$n' put '$got' on the clipboard"
    [ "$(bytes_of "$got")" = "B $n" ] || fail "$v of '$n': the clipboard's item holds '$(bytes_of "$got")'"
  done
done

for n in "${names[@]}"; do
  move_away
  drag_row_out "$(win "$n")" 1
  [ "$dropped" = "$(win "$n")" ] || fail "drag out of '$n': the other program got '$dropped'"
  [ "$(bytes_of "$dropped")" = "B $n" ] || fail "drag out of '$n': the item dropped holds '$(bytes_of "$dropped")'"
done

# A click on a file: the shell would open the look-alike, and no type gives a command line for the name.
for n in 'rep.' 'z ' 'rec.txt.'; do
  move_away
  open_drawer
  r=$(wait_row "$(win "$n")")
  click_point row "$r" 0
  wait_log "open failed err=536870913 path=$(win "$n")" || fail "a click on '$n' was not refused"
  [ -e "$record" ] && fail "a click on '$n' started: $(recorded)"
done

for n in "${names[@]}"; do
  verb "$n" delete
  for _ in $(seq 1 50); do [ "$(bytes_of "$(win "$n")")" = gone ] && break; sleep 0.2; done
  [ "$(bytes_of "$(win "$n")")" = gone ] || fail "delete of '$n' left it"
  [ "$(bytes_of "$(win "${n%?}")")" = "A ${n%?}" ] || fail "delete of '$n' took its look-alike: '$(bytes_of "$(win "${n%?}")")'"
done
logtext | grep -q CRASH && fail "a crash line in the log"
stop_caskel
exit $((failures > 0))
