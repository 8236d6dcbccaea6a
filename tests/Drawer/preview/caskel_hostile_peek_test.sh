#!/usr/bin/env bash
# Hostile documents in the drawer program (its test build) under Wine: resting in turn on packages
# flooded with '&', a workbook cell of 100 MiB, a workbook of a million shared strings and a
# minified file of one 1.3 MB line never stalls the previews: each shows, and a plain document
# rested on after them still paints its sketch.
#   caskel_hostile_peek_test.sh BUILD_DIR [SHOT_DIR]   (SHOT_DIR: keep screenshots there)
here=$(cd "$(dirname "$0")" && pwd)
PEEK_WAIT_MS=30000
# shellcheck source=tests/Drawer/preview/peek_test_lib.sh
. "$here/peek_test_lib.sh" "$@"
printf '\xef\xbb\xbf[General]\r\nCount=1\r\n[D0]\r\nName=Docs\r\nCat=0\r\n' >"$ini"
work=$(mktemp -d)
made+=("$work")
python3 - "$work" <<'PY'
import os, sys, zipfile
out = sys.argv[1]
flood = "&" * (4 << 20)
def package(name, parts):
    with zipfile.ZipFile(os.path.join(out, name), "w", zipfile.ZIP_DEFLATED) as z:
        for part, data in parts:
            z.writestr(part, data)
def sheet(cells):
    return '<worksheet><sheetData><row r="1">%s</row></sheetData></worksheet>' % cells
package("flood.docx", [("word/document.xml", "<w:document><w:body><w:p><w:r><w:t>" + flood + "</w:t></w:r></w:p></w:body></w:document>")])
package("flood.pptx", [("ppt/presentation.xml", '<p:presentation><p:sldSz cx="12192000" cy="6858000"/></p:presentation>'),
                       ("ppt/slides/slide1.xml", "<p:sld><p:sp><a:p><a:r><a:t>" + flood + "</a:t></a:r></a:p></p:sp></p:sld>")])
package("flood.xlsx", [("xl/sharedStrings.xml", "<sst><si><t>" + flood + "</t></si></sst>"),
                       ("xl/worksheets/sheet1.xml", sheet('<c r="A1" t="s"><v>0</v></c>'))])
package("strings.xlsx", [("xl/sharedStrings.xml", "<sst>" + "".join("<si><t>s%d</t></si>" % i for i in range(1100000)) + "</sst>"),
                         ("xl/worksheets/sheet1.xml", sheet('<c r="A1" t="s"><v>1050000</v></c>'))])
with zipfile.ZipFile(os.path.join(out, "cell.xlsx"), "w", zipfile.ZIP_DEFLATED) as z:
    with z.open("xl/worksheets/sheet1.xml", "w", force_zip64=True) as f:
        f.write(b'<worksheet><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>')
        block = b"x" * (1 << 20)
        for _ in range(100):
            f.write(block)
        f.write(b"</t></is></c></row></sheetData></worksheet>")
with open(os.path.join(out, "minified.json"), "w") as f:
    f.write("[" + ",".join('{"k":%d}' % i for i in range(150000)) + "]")
PY
# Newest first: the hostile files are rows 0 to 5, the plain document row 6.
put "$work/flood.docx" hostile-flood.docx 09
put "$work/flood.pptx" hostile-flood.pptx 08
put "$work/flood.xlsx" hostile-flood.xlsx 07
put "$work/cell.xlsx" hostile-cell.xlsx 06
put "$work/strings.xlsx" hostile-strings.xlsx 05
put "$work/minified.json" hostile-minified.json 04
put "$here/documents/page.docx" hostile-plain.docx 03

start_caskel
open_tab_rows 2 1 7

# A quick pass over the hostile rows first: each leaves a worker behind it.
read -r x y0 <<<"$(probe rowicon 0)"
for r in 0 1 2 3 4 5; do
  xdotool mousemove "$x" $((y0 + 32 * r))
  sleep 0.3
done
hover_icon 6
expect_peek "plain after the sweep" kind=5 image=1 text=0 w=1040
shot plain

# Then each shows its own preview.
hover_icon 0
expect_peek "flood docx" kind=5 image=1 text=0 w=1040
hover_icon 1
expect_peek "flood pptx" kind=5 image=1 text=0 w=1040 h=585
hover_icon 2
expect_peek "flood xlsx" kind=5 image=1 text=0 w=1040
hover_icon 3
expect_peek "100 MiB cell" kind=5 image=1 text=0 w=1040
shot cell
hover_icon 4
expect_peek "a million strings" kind=5 image=1 text=0 w=1040
hover_icon 5
expect_peek "minified" kind=5 image=0 text=1
shot minified
hover_icon 6
expect_peek "plain" kind=5 image=1 text=0 w=1040

echo "failures=$failures"
[ "$failures" -eq 0 ]
