#!/usr/bin/env bash
# Document previews in the drawer program (its test build) under Wine, driven with xdotool: resting
# on the icon of a workbook, a Word document and a presentation shows their sketches at twice the
# card, and a PDF (no page renderer under Wine) shows its text.
#   caskel_document_peek_test.sh BUILD_DIR [SHOT_DIR]   (SHOT_DIR: keep screenshots there)
here=$(cd "$(dirname "$0")" && pwd)
PEEK_WAIT_MS=20000
# shellcheck source=tests/Drawer/preview/peek_test_lib.sh
. "$here/peek_test_lib.sh" "$@"
printf '\xef\xbb\xbf[General]\r\nCount=1\r\n[D0]\r\nName=Docs\r\nCat=0\r\n' >"$ini"
# Newest first: the workbook is row 0.
put "$here/documents/sheet.xlsx" docpeek-sheet.xlsx 04
put "$here/documents/page.docx" docpeek-page.docx 03
put "$here/documents/slide.pptx" docpeek-slide.pptx 02
put "$here/../search/documents/letter-writer.pdf" docpeek-letter.pdf 01

start_caskel
open_tab_rows 2 1 4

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
