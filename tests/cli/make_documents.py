# Writes the command-line test's documents into the folder given:
#   left.xlsx / right.xlsx  a keyed sheet with reordered columns, a changed price, a moved, a
#                           removed and an added row, and a sheet on each side only
#   numbers.xlsx            the values of a small CSV, as numbers
#   left.pdf / right.pdf    a changed line on page 1, page 2 equal, a page 3 added (cairo's PDF
#                           surface, python3-cairo)
#   left.pptx / right.pptx  slide 1 edited, slides 2 and 3 swapped (paired by creation id; the
#                           PresentationML package written directly)
import os, sys, zipfile, cairo
sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'fixtures'))
from workbooks import book  # noqa: E402

folder = sys.argv[1]
book(folder + '/left.xlsx', [
    ('价格', [['编号', '名称', '价格'], [1, '苹果', 5], [2, '香蕉', 3], [3, '梨', 4]]),
    ('旧表', [['旧值']]),
])
book(folder + '/right.xlsx', [
    ('价格', [['名称', '编号', '价格', '备注'], ['梨', 3, 4], ['苹果', 1, 6, '涨价'], ['西瓜', 4, 9]]),
    ('新表', [['新值']]),
])
book(folder + '/numbers.xlsx', [('Data', [['id', 'qty'], [1, 10], [2, 21]])])

def pdf(path, pages):
    surface = cairo.PDFSurface(path, 612, 792)
    cr = cairo.Context(surface)
    cr.select_font_face('DejaVu Sans')
    cr.set_font_size(14)
    for lines in pages:
        for i, line in enumerate(lines):
            cr.move_to(72, 72 + 24 * i)
            cr.show_text(line)
        cr.show_page()
    surface.finish()
pdf(folder + '/left.pdf', [['Chapter 1 Scope', 'The rules apply to all members.', 'Fees are due in March.'],
                           ['Chapter 2 Terms', 'Members may leave at any time.']])
pdf(folder + '/right.pdf', [['Chapter 1 Scope', 'The rules apply to all members.', 'Fees are due in April.'],
                            ['Chapter 2 Terms', 'Members may leave at any time.'],
                            ['Chapter 3 Notes', 'Added later.']])
NS = ('xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
      'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" '
      'xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"')
REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
def rels(items):
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
            '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            + ''.join(f'<Relationship Id="{i}" Type="{REL}{t}" Target="{target}"/>' for i, t, target in items)
            + '</Relationships>')
def slide(creation, paragraphs):
    body = ''.join(f'<a:p><a:r><a:rPr lang="en-US"/><a:t>{p}</a:t></a:r></a:p>' for p in paragraphs)
    return (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><p:sld {NS}><p:cSld><p:spTree>'
            '<p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>'
            '<p:sp><p:nvSpPr><p:cNvPr id="2" name="Text"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr/>'
            f'<p:txBody><a:bodyPr/><a:lstStyle/>{body}</p:txBody></p:sp></p:spTree>'
            '<p:extLst><p:ext uri="{BB962C8B-B14F-4D97-AF65-F5344CB8AC3E}">'
            f'<p14:creationId xmlns:p14="http://schemas.microsoft.com/office/powerpoint/2010/main" val="{creation}"/>'
            '</p:ext></p:extLst></p:cSld></p:sld>')
def deck(path, slides):
    with zipfile.ZipFile(path, 'w') as z:
        z.writestr('[Content_Types].xml',
                   '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                   '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                   '<Default Extension="xml" ContentType="application/xml"/>'
                   '<Override PartName="/ppt/presentation.xml" ContentType="application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml"/></Types>')
        z.writestr('_rels/.rels', rels([('rId1', 'officeDocument', 'ppt/presentation.xml')]))
        ids = ''.join(f'<p:sldId id="{256 + i}" r:id="rIdS{i + 1}"/>' for i in range(len(slides)))
        z.writestr('ppt/presentation.xml', f'<?xml version="1.0" encoding="UTF-8"?><p:presentation {NS}><p:sldIdLst>{ids}'
                   '</p:sldIdLst><p:sldSz cx="12192000" cy="6858000"/></p:presentation>')
        z.writestr('ppt/_rels/presentation.xml.rels',
                   rels([(f'rIdS{i + 1}', 'slide', f'slides/slide{i + 1}.xml') for i in range(len(slides))]))
        for i, (creation, paragraphs) in enumerate(slides):
            z.writestr(f'ppt/slides/slide{i + 1}.xml', slide(creation, paragraphs))
deck(folder + '/left.pptx', [('1', ['Intro', 'Hello']), ('2', ['Plan', 'Step one']), ('3', ['End', 'Thanks'])])
deck(folder + '/right.pptx', [('1', ['Intro', 'Hello there']), ('3', ['End', 'Thanks']), ('2', ['Plan', 'Step one'])])
