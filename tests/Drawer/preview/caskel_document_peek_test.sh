#!/usr/bin/env bash
# Document previews in the drawer program (its test build) under Wine, driven with xdotool: resting
# on the icon of a workbook, a Word document and a presentation shows their sketches at twice the
# card, and a PDF (no page renderer under Wine) shows its text.
#   caskel_document_peek_test.sh BUILD_DIR [SHOT_DIR]   (SHOT_DIR: keep screenshots there)
set -u
build=$1
shots=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
PEEK_WAIT_MS=20000
# shellcheck disable=SC1091
. "$here/peek_test_lib.sh"
printf '\xef\xbb\xbf[General]\r\nCount=1\r\n[D0]\r\nName=Docs\r\nCat=0\r\n' >"$ini"
# Newest first: the workbook is row 0.
made=()
put() {  # put SOURCE NAME SECOND
  cp "$1" "$desk/$2"
  touch -d "2024-01-01 00:00:$3" "$desk/$2"
  made+=("$desk/$2")
}
put "$here/documents/sheet.xlsx" docpeek-sheet.xlsx 04
put "$here/documents/page.docx" docpeek-page.docx 03
put "$here/documents/slide.pptx" docpeek-slide.pptx 02
put "$here/../search/documents/letter-writer.pdf" docpeek-letter.pdf 01

start_caskel
finish() {
  stop_caskel
  rm -f "$ini" "${made[@]}"
}
trap finish EXIT
for _ in $(seq 1 200); do probe state | grep -q 'tabs=2' && break; sleep 0.1; done
for _ in $(seq 1 100); do rows=$(probe opentab 1); [ "$rows" = "rows 4" ] && break; sleep 0.1; done
[ "$rows" = "rows 4" ] || fail "documents drawer: $rows"

# The document card is 520 x 520 at 96 dpi; sketches are drawn at twice that width.
hover_icon 0
expect_peek "xlsx" kind=5 image=1 text=0 w=1040
shot xlsx
hover_icon 1
expect_peek "docx" kind=5 image=1 text=0 w=1040
shot docx
hover_icon 2
expect_peek "pptx" kind=5 image=1 text=0 w=1040 h=585
shot pptx
hover_icon 3
expect_peek "pdf" kind=5 image=0 text=1
shot pdf

echo "failures=$failures"
[ "$failures" -eq 0 ]
