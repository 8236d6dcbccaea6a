#!/usr/bin/env python3
"""Large benchmark documents: a PDF of many pages (Flate content, TJ kerning) and a DOCX of many paragraphs."""
import random, sys, zipfile, zlib, os

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
rng = random.Random(7)
vocab = ("garden harbour library budget meeting ferry timetable lighthouse repairs storms fishermen mooring "
         "greenhouse fence pruning volunteers compost barrels treasurer balance market raffle tomatoes committee "
         "reading room shelving autumn summer winter spring north south east west river bridge station").split()
def sentence():
    return " ".join(rng.choice(vocab) for _ in range(rng.randint(6, 14))).capitalize() + "."

def pdf(path, pages):
    objs = []
    def add(body):
        objs.append(body)
        return len(objs)
    font = add(b"<</Type/Font/Subtype/Type1/BaseFont/Helvetica/Encoding/WinAnsiEncoding>>")
    kids = []
    pages_id = len(objs) + 2 * pages + 1
    for _ in range(pages):
        lines = []
        y = 760
        for _ in range(45):
            words = sentence().split(" ")
            parts = " ".join("(%s) -%d" % (w[:2], 5) + " (%s) -280" % w[2:] if len(w) > 3 else "(%s) -280" % w for w in words)
            lines.append("BT /F1 10 Tf 50 %d Td [%s] TJ ET" % (y, parts))
            y -= 16
        data = zlib.compress("\n".join(lines).encode())
        c = add(b"<</Length %d/Filter/FlateDecode>>\nstream\n" % len(data) + data + b"\nendstream")
        kids.append(add(b"<</Type/Page/Parent %d 0 R/MediaBox[0 0 612 792]/Resources<</Font<</F1 %d 0 R>>>>/Contents %d 0 R>>"
                        % (pages_id, font, c)))
    assert add(b"<</Type/Pages/Kids[%s]/Count %d>>" % (b" ".join(b"%d 0 R" % k for k in kids), pages)) == pages_id
    catalog = add(b"<</Type/Catalog/Pages %d 0 R>>" % pages_id)
    body = bytearray(b"%PDF-1.4\n")
    offsets = []
    for i, o in enumerate(objs, 1):
        offsets.append(len(body))
        body += b"%d 0 obj\n" % i + o + b"\nendobj\n"
    xref = len(body)
    body += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)
    for off in offsets:
        body += b"%010d 00000 n \n" % off
    body += b"trailer\n<</Size %d/Root %d 0 R>>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, catalog, xref)
    open(path, "wb").write(body)

def docx(path, paragraphs):
    ps = "".join('<w:p><w:pPr><w:jc w:val="left"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve">%s </w:t></w:r>'
                 '<w:r><w:t>%s</w:t></w:r></w:p>' % (sentence(), sentence()) for _ in range(paragraphs))
    doc = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document xmlns:w="http://schemas.openxmlformats.org/'
           'wordprocessingml/2006/main"><w:body>%s</w:body></w:document>' % ps)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/'
                   'content-types"><Default Extension="xml" ContentType="application/xml"/><Override PartName="/word/document.xml"'
                   ' ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>')
        z.writestr("word/document.xml", doc)

pdf(os.path.join(out, "big.pdf"), 400)
docx(os.path.join(out, "big.docx"), 40000)
