#!/usr/bin/env python3
"""Large documents for the preview benchmark: a workbook of 10,000 rows, a Word document of about 50
pages, a presentation of 40 slides, written as their packages are (shared strings, styles, rels), and a
workbook whose one cell holds 100 MiB."""
import os, random, sys, zipfile

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
rng = random.Random(11)
vocab = ("garden harbour library budget meeting ferry timetable lighthouse repairs storms fishermen mooring "
         "greenhouse fence pruning volunteers compost barrels treasurer balance market raffle tomatoes committee").split()
def words(n):
    return " ".join(rng.choice(vocab) for _ in range(n))
def esc(s):
    return s.replace("&", "&amp;").replace("<", "&lt;")
HEAD = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
CT = HEAD + '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>%s</Types>'

def xlsx(path, rows):
    strings = [words(2) for _ in range(500)]
    sst = "".join("<si><t>%s</t></si>" % esc(s) for s in strings)
    data = []
    for r in range(1, rows + 1):
        cells = ['<c r="A%d" t="s"><v>%d</v></c>' % (r, rng.randrange(len(strings))),
                 '<c r="B%d" s="1"><v>%d</v></c>' % (r, 44000 + r % 900),
                 '<c r="C%d" s="2"><v>%.4f</v></c>' % (r, rng.random()),
                 '<c r="D%d"><v>%d</v></c>' % (r, rng.randrange(100000))]
        cells += ['<c r="%s%d"><v>%.2f</v></c>' % (chr(ord("E") + k), r, rng.random() * 1000) for k in range(8)]
        data.append('<row r="%d">%s</row>' % (r, "".join(cells)))
    sheet = HEAD + ('<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><cols><col min="1" max="1" '
                    'width="24"/></cols><sheetData>%s</sheetData></worksheet>' % "".join(data))
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", CT % "")
        z.writestr("xl/workbook.xml", HEAD + '<workbook xmlns:r="r"><sheets><sheet name="Data" sheetId="1" r:id="rId1"/></sheets></workbook>')
        z.writestr("xl/_rels/workbook.xml.rels", HEAD + '<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>')
        z.writestr("xl/sharedStrings.xml", HEAD + '<sst count="%d">%s</sst>' % (len(strings), sst))
        z.writestr("xl/styles.xml", HEAD + '<styleSheet><numFmts count="1"><numFmt numFmtId="164" formatCode="0.0%"/></numFmts>'
                   '<cellXfs count="3"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/></cellXfs></styleSheet>')
        z.writestr("xl/worksheets/sheet1.xml", sheet)

def docx(path, pages):
    body = []
    for p in range(pages):
        body.append('<w:p><w:pPr><w:pStyle w:val="Heading1"/></w:pPr><w:r><w:t>Chapter %d</w:t></w:r></w:p>' % (p + 1))
        for _ in range(9):
            body.append('<w:p><w:r><w:rPr><w:sz w:val="22"/></w:rPr><w:t xml:space="preserve">%s</w:t></w:r>'
                        '<w:r><w:rPr><w:b/></w:rPr><w:t>%s</w:t></w:r></w:p>' % (esc(words(40)), esc(words(3))))
        body.append('<w:p><w:r><w:br w:type="page"/></w:r></w:p>')
    doc = HEAD + ('<w:document xmlns:w="w"><w:body>%s<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:left="1440"/>'
                  '</w:sectPr></w:body></w:document>' % "".join(body))
    styles = HEAD + ('<w:styles xmlns:w="w"><w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val="21"/></w:rPr></w:rPrDefault>'
                     '</w:docDefaults><w:style w:type="paragraph" w:styleId="Heading1"><w:pPr><w:outlineLvl w:val="0"/>'
                     '</w:pPr><w:rPr><w:b/><w:sz w:val="32"/></w:rPr></w:style></w:styles>')
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", CT % "")
        z.writestr("word/document.xml", doc)
        z.writestr("word/styles.xml", styles)

def pptx(path, slides):
    ids = "".join('<p:sldId id="%d" r:id="rId%d"/>' % (256 + i, i + 1) for i in range(slides))
    rels = "".join('<Relationship Id="rId%d" Target="slides/slide%d.xml"/>' % (i + 1, i + 1) for i in range(slides))
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", CT % "")
        z.writestr("ppt/presentation.xml", HEAD + '<p:presentation xmlns:p="p" xmlns:r="r"><p:sldIdLst>%s</p:sldIdLst>'
                   '<p:sldSz cx="12192000" cy="6858000"/></p:presentation>' % ids)
        z.writestr("ppt/_rels/presentation.xml.rels", HEAD + "<Relationships>%s</Relationships>" % rels)
        for i in range(slides):
            title = ('<p:sp><p:nvSpPr><p:nvPr><p:ph type="title"/></p:nvPr></p:nvSpPr><p:spPr><a:xfrm><a:off x="838200" '
                     'y="365125"/><a:ext cx="10515600" cy="1325563"/></a:xfrm></p:spPr><p:txBody><a:p><a:pPr algn="ctr"/>'
                     '<a:r><a:t>Slide %d: %s</a:t></a:r></a:p></p:txBody></p:sp>' % (i + 1, esc(words(3))))
            bullets = "".join('<a:p><a:r><a:rPr lang="en" sz="2400"/><a:t>%s</a:t></a:r></a:p>' % esc(words(8)) for _ in range(6))
            body = ('<p:sp><p:spPr><a:xfrm><a:off x="838200" y="1825625"/><a:ext cx="10515600" cy="4351338"/></a:xfrm>'
                    '</p:spPr><p:txBody>%s</p:txBody></p:sp>' % bullets)
            z.writestr("ppt/slides/slide%d.xml" % (i + 1), HEAD + '<p:sld xmlns:p="p" xmlns:a="a"><p:cSld><p:spTree>%s%s'
                       '</p:spTree></p:cSld></p:sld>' % (title, body))
        # A picture per slide, as presentations carry: bytes the reader holds but never draws.
        for i in range(slides):
            z.writestr("ppt/media/image%d.png" % (i + 1), os.urandom(200000), compress_type=zipfile.ZIP_STORED)

def big_cell(path, mib):
    """A workbook whose one cell holds mib MiB of text (a small file: the text packs well)."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", CT % "")
        with z.open("xl/worksheets/sheet1.xml", "w", force_zip64=True) as f:
            f.write((HEAD + '<worksheet><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>').encode())
            block = b"cell text " * (1 << 17)
            for _ in range(mib * 1048576 // len(block)):
                f.write(block)
            f.write(b"</t></is></c></row></sheetData></worksheet>")

xlsx(os.path.join(out, "rows10000.xlsx"), 10000)
big_cell(os.path.join(out, "cell100.xlsx"), 100)
docx(os.path.join(out, "pages50.docx"), 50)
pptx(os.path.join(out, "slides40.pptx"), 40)
