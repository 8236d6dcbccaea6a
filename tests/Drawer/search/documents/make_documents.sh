#!/usr/bin/env bash
# Regenerates the document fixtures with real producers (LibreOffice, ghostscript, qpdf); not run in CI.
# Usage: make_documents.sh  (in this folder)
set -eu
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp source/letter.html source/figures.csv source/slides.fodp "$work/"
soffice_run() { soffice -env:UserInstallation=file://$work/profile --headless --convert-to "$@" --outdir "$work" >/dev/null; }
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
