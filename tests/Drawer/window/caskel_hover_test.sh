#!/usr/bin/env bash
# The drawer program (its test build) under Wine, the pointer resting and moving as a user's would: a
# long name's tooltip shown before its row's peek keeps off the peek card, also when the card grows to
# its sketch; a short document's sketch
# shows its text below the card's caption band; the tooltip of the peek's
# "Browse in File Explorer" button goes when the window it opens comes and does not come back; after a
# wheel scroll the hover
# is on the row under the pointer; a pointer resting where nothing is drawn retracts the drawer (Wine
# sends no leave notice inside the window's rectangle); a drag out onto another program retracts it.
#   caskel_hover_test.sh BUILD_DIR [SHOT_DIR]   (SHOT_DIR: keep screenshots there)
# shellcheck source=tests/Drawer/caskel_test_lib.sh
. "$(dirname "$0")/../caskel_test_lib.sh" "$@"

root="$drive_c/hover_items"
rm -rf "$root"
mkdir -p "$root/A folder whose name is far too long for its row"
made+=("$root")
printf 'inside' >"$root/A folder whose name is far too long for its row/inside.txt"
long="a picture whose name is far too long for its row in the drawer.png"
convert -size 300x200 xc:'#3070c0' "$root/$long"
for i in $(seq -w 1 40); do printf 'x' >"$root/item $i.txt"; done
# A one-line Word document: its sketch is no taller than the card's caption band.
python3 - "$root/short note.docx" <<'PY'
import sys, zipfile
w = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr('[Content_Types].xml', '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/'
               'package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/></Types>')
    z.writestr('word/document.xml', '<?xml version="1.0"?><w:document %s><w:body><w:p><w:r><w:rPr><w:b/>'
               '<w:sz w:val="44"/></w:rPr><w:t>HEAVY NOTE</w:t></w:r></w:p></w:body></w:document>' % w)
PY
# A long-named document of many paragraphs: its card opens small and grows to its sketch.
longdoc="a report whose name is far too long for its row in the drawer.docx"
python3 - "$root/$longdoc" <<'PY'
import sys, zipfile
w = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'
body = ''.join('<w:p><w:r><w:t>Paragraph %d of the report, long enough to wrap across the page.</w:t></w:r></w:p>' % i
               for i in range(60))
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr('[Content_Types].xml', '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/'
               'package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/></Types>')
    z.writestr('word/document.xml', '<?xml version="1.0"?><w:document %s><w:body>%s</w:body></w:document>' % (w, body))
PY
printf '\xef\xbb\xbf[General]\r\nCount=2\r\nDrawerRoot=C:\\hover_items\r\n[D0]\r\nName=Inbox\r\nCat=-1\r\n[D1]\r\nName=Pics\r\nCat=1\r\n' >"$ini"
# The peek's Explorer button starts the recorder instead of a file manager.
record="$drive_c/argv_record.txt"
export ARGV_RECORD='C:\argv_record.txt'
rm -f "$record"
wine reg add 'HKCU\Software\Orvella' /v RevealTemplate /d 'T:\argv_recorder.exe' /f </dev/null >/dev/null 2>&1
cleanup() {
  wine reg delete 'HKCU\Software\Orvella' /v RevealTemplate /f </dev/null >/dev/null 2>&1
  rm -f "$record"
}
screen_point() { probe point "$@"; }
# overlap "tip=1 L T R B card L T R B": true when a shown tooltip covers the card.
overlap() {
  local _t tl tt tr tb _c cl ct cr cb
  read -r _t tl tt tr tb _c cl ct cr cb <<<"$1"
  [ "$_t" = tip=1 ] && [ "$tl" -lt "$cr" ] && [ "$tr" -gt "$cl" ] && [ "$tt" -lt "$cb" ] && [ "$tb" -gt "$ct" ]
}

start_caskel
wait_started 2
read_geometry
open_drawer 1

# Resting on the long name shows its tooltip; moving onto its icon opens the peek, and the tooltip
# moves off the card or hides.
r=$(wait_row "C:\\hover_items\\$long") || fail "no row for the picture: $(view)"
read -r x y <<<"$(screen_point row "${r:-0}" 1)"
xdotool mousemove "$x" "$y"
expect "long name" tip=1
read -r x y <<<"$(screen_point row "${r:-0}" 0)"
xdotool mousemove "$x" "$y"
expect_line waitpeek "picture peek" kind=2 caption=1
for _ in $(seq 1 50); do got=$(probe tipcard); overlap "$got" || break; sleep 0.1; done
shot tip_and_peek
echo "tip and card: $got"
overlap "$got" && fail "the tooltip covers the peek card: $got"

# The long-named document's card grows to its sketch after the name's tooltip shows: the tooltip
# keeps off the grown card too, with the pointer resting.
move_away
open_drawer 0
r=$(wait_row "C:\\hover_items\\$longdoc") || fail "no row for the long-named document: $(view)"
read -r x y <<<"$(screen_point row "${r:-0}" 1)"
xdotool mousemove "$x" "$y"
expect "long document name" tip=1
read -r x y <<<"$(screen_point row "${r:-0}" 0)"
xdotool mousemove "$x" "$y"
expect_line waitpeek "long document peek" kind=5 image=1
for _ in $(seq 1 50); do got=$(probe tipcard); overlap "$got" || break; sleep 0.1; done
shot tip_and_grown_card
echo "tip and grown card: $got"
overlap "$got" && fail "the tooltip covers the grown card: $got"

# The short document's sketch lies below the caption band: its text shows dark in the card under it.
move_away
open_drawer 0
r=$(wait_row 'C:\hover_items\short note.docx') || fail "no row for the document"
read -r x y <<<"$(screen_point row "${r:-0}" 0)"
xdotool mousemove "$x" "$y"
expect_line waitpeek "document peek" kind=5 image=1
sleep 0.5
read -r _ _ _ _ _ _ cl ct cr cb <<<"$(probe tipcard)"
band_low=$((ct + 6 + 22 + 1))
ink=0
if [ "$cb" -gt $((band_low + 2)) ]; then
  import -window root -crop "$((cr - cl - 4))x$((cb - band_low - 6))+$((cl + 2))+$band_low" "$env/below_band.png"
  ink=$(convert "$env/below_band.png" -colorspace gray -threshold 30% -format '%[fx:round(w*h*(1-mean))]' info:)
fi
shot docx_peek
echo "document card $cl $ct $cr $cb: $ink dark pixels below the band"
[ "$ink" -ge 20 ] || fail "the short document's text lies under the caption band"

# The folder's peek: its Explorer button's tooltip goes once the window it opens comes.
r=$(wait_row 'C:\hover_items\A folder whose name is far too long for its row') || fail "no folder row"
click_point row "${r:-0}" 0
expect_line waitpeek "folder peek" kind=1
read -r x y <<<"$(screen_point peekbutton 1)"
xdotool mousemove "$x" "$y"
expect "explorer button" tip=1
xdotool click 1
for _ in $(seq 1 200); do [ -f "$record" ] && break; sleep 0.1; done
[ -f "$record" ] || fail "the Explorer button started nothing"
expect "window opened" tip=0
# With the pointer still on the button, its tooltip does not come back.
sleep 1.5
expect "pointer still on the button" tip=0
shot explorer_opened

# A wheel scroll moves the hover to the row now under the pointer.
move_away
open_drawer 0
read -r x y <<<"$(screen_point row 1 1)"
xdotool mousemove "$x" "$y"
expect "row 1" hover=1
xdotool click 5
expect "wheel" hover=4
shot wheel

# Resting inside the window's rectangle where nothing is drawn: the drawer retracts.
move_away
open_drawer 1
read_geometry
read -r _ ty <<<"$(probe geometry | grep '^tab1 ' | cut -d' ' -f2-)"
if [ "$ty" -gt "$mid_y" ]; then y=$((top + 10)); else y=$((bottom - 10)); fi
xdotool mousemove $((left + 10)) "$y"
sleep 0.2
xdotool mousemove $((left + 12)) "$y"
expect "nothing drawn ($((left + 12)),$y)" drawer=out strip=out
shot rested_outside

# A row dragged out onto another program: the drawer retracts where the pointer is left.
drag_row_out 'C:\hover_items\short note.docx'
[ "$dropped" = 'C:\hover_items\short note.docx' ] || fail "drag out: the other program got '$dropped'"
expect "dragged out" drawer=out
shot dragged_out

echo "failures=$failures"
[ "$failures" -eq 0 ]
