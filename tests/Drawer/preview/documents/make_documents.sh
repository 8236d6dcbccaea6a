#!/usr/bin/env bash
# Regenerates the preview fixtures with LibreOffice (not run in CI) and a small JPEG with ImageMagick.
# Usage: make_documents.sh  (in this folder)
set -eu
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp source/sheet.csv source/page.html source/slide.fodp "$work/"
soffice_run() { soffice -env:UserInstallation=file://$work/profile --headless "$@" --outdir "$work" >/dev/null; }
# Comma-separated UTF-8 from line 1, special numbers (dates, percentages) detected.
soffice_run --infilter='Text - txt - csv (StarCalc):44,34,76,1,,1033,false,true' --convert-to 'xlsx:Calc MS Excel 2007 XML' "$work/sheet.csv"
soffice_run --convert-to 'docx:MS Word 2007 XML' "$work/page.html"
soffice_run --convert-to 'pptx:Impress MS PowerPoint 2007 XML' "$work/slide.fodp"
cp "$work/sheet.xlsx" "$work/page.docx" "$work/slide.pptx" .
convert -size 64x48 xc:'#3060C0' -fill white -draw 'rectangle 8,8 40,30' -quality 85 thumb.jpg
# An archive for the peek's face: folder entries, nested and very deep folders, Chinese names.
python3 - names.zip <<'PY'
import sys, zipfile
deep = "".join(c + "/" for c in "abcdefghijklmnop")
names = ["文档/", "文档/报告.docx", "文档/草稿/计划.txt", "图片/照片.jpg", "说明.txt", "readme.txt", "setup.exe",
         "一个非常非常长的文件名用于测试省略号的效果以及截断的情况.txt", deep + "deep.txt"]
names += ["资料/文件%02d.csv" % i for i in range(30)]
with zipfile.ZipFile(sys.argv[1], "w") as z:
    for n in names:
        z.writestr(n, "")
PY
