#!/usr/bin/env bash
# Regenerates the document fixtures with real producers (LibreOffice, ghostscript, groff, qpdf) and
# the reference word lists of pdftotext and docx2txt; not run in CI.
# Usage: make_documents.sh  (in this folder)
set -eu
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp source/letter.html source/figures.csv source/slides.fodp source/harbour.html source/harbour.jpg "$work/"
soffice_run() { soffice -env:UserInstallation=file://$work/profile --headless --convert-to "$@" --outdir "$work" >/dev/null 2>&1; }
soffice_run 'doc:MS Word 97' "$work/letter.html"
soffice_run 'docx:MS Word 2007 XML' "$work/letter.html"
soffice_run 'rtf:Rich Text Format' "$work/letter.html"
soffice_run 'pdf:writer_web_pdf_Export' "$work/letter.html"
soffice_run 'xls:MS Excel 97' "$work/figures.csv"
soffice_run 'xlsx:Calc MS Excel 2007 XML' "$work/figures.csv"
soffice_run 'ppt:MS PowerPoint 97' "$work/slides.fodp"
soffice_run 'pptx:Impress MS PowerPoint 2007 XML' "$work/slides.fodp"
for f in letter.doc letter.docx letter.rtf figures.xls figures.xlsx slides.ppt slides.pptx; do cp "$work/$f" "$f"; done
cp "$work/letter.pdf" letter-writer.pdf
# Object streams and a compressed cross-reference stream.
qpdf --object-streams=generate --compress-streams=y "$work/letter.pdf" letter-objstm.pdf
gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile=notes-gs.pdf source/notes.ps
qpdf --object-streams=generate notes-gs.pdf "$work/n.pdf" && mv "$work/n.pdf" notes-gs-objstm.pdf
# Held-out documents: LibreOffice with embedded fonts (a CJK subset too) and a photo, groff's own PDF
# writer, and groff's PostScript through ghostscript.
soffice_run 'pdf:writer_web_pdf_Export' "$work/harbour.html"
soffice_run 'docx:MS Word 2007 XML' "$work/harbour.html"
sed '/<img/d' "$work/harbour.html" > "$work/harbour-text.html"  # RTF would carry the photo in hex
soffice_run 'rtf:Rich Text Format' "$work/harbour-text.html"
cp "$work/harbour.pdf" harbour-writer.pdf
cp "$work/harbour.docx" .
cp "$work/harbour-text.rtf" harbour.rtf
groff -ms -Tpdf source/manual.ms > manual-groff.pdf
groff -ms -Tps source/manual.ms > "$work/manual.ps"
ps2pdf "$work/manual.ps" manual-gs.pdf
# Reference words, one a line as often as they occur: runs of ASCII letters and digits and of
# non-ASCII bytes, lower-cased.
words() { LC_ALL=C tr 'A-Z' 'a-z' | LC_ALL=C tr -c 'a-z0-9\200-\377' '\n' | grep -v '^$' || true; }
for f in harbour-writer manual-groff manual-gs; do pdftotext -enc UTF-8 "$f.pdf" - | words > "$f.pdf.words"; done
docx2txt harbour.docx - | words > harbour.docx.words
