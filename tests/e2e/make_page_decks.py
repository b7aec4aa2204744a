#!/usr/bin/python3
"""Writes the deck pair of the page view's end-to-end test: three slides with creation ids over
one layout, master and theme; the right deck edits a word on the first slide and swaps the
other two.
Usage: make_page_decks.py FOLDER  →  FOLDER/plan_a.pptx, FOLDER/plan_b.pptx
"""
import sys, zipfile

NS = ('xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
      'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" '
      'xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"')
P14 = 'http://schemas.microsoft.com/office/powerpoint/2010/main'
REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
EMU = 12700  # per point


def shape(shape_id, x, y, w, h, size, paragraphs):
    body = ''.join(f'<a:p><a:r><a:rPr lang="en-US" sz="{size * 100}"/><a:t>{text}</a:t></a:r></a:p>'
                   for text in paragraphs)
    return (f'<p:sp><p:nvSpPr><p:cNvPr id="{shape_id}" name="Text {shape_id}"/><p:cNvSpPr txBox="1"/>'
            f'<p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x="{x * EMU}" y="{y * EMU}"/>'
            f'<a:ext cx="{w * EMU}" cy="{h * EMU}"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/>'
            f'</a:prstGeom></p:spPr><p:txBody><a:bodyPr wrap="square"/><a:lstStyle/>{body}'
            '</p:txBody></p:sp>')


def slide(title, lines, creation):
    return (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><p:sld {NS}><p:cSld><p:spTree>'
            '<p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>'
            + shape(2, 60, 40, 840, 70, 36, [title]) + shape(3, 60, 140, 840, 360, 24, lines) +
            f'</p:spTree><p:extLst><p:ext uri="{{BB962C8B-B14F-4D97-AF65-F5344CB8AC3E}}">'
            f'<p14:creationId xmlns:p14="{P14}" val="{creation}"/></p:ext></p:extLst></p:cSld></p:sld>')


EMPTY_TREE = ('<p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/>'
              '</p:nvGrpSpPr><p:grpSpPr/></p:spTree></p:cSld>')
THEME = ('<a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" name="t"><a:themeElements>'
         '<a:clrScheme name="c"><a:dk1><a:srgbClr val="000000"/></a:dk1><a:lt1><a:srgbClr val="FFFFFF"/></a:lt1>'
         '<a:dk2><a:srgbClr val="1F497D"/></a:dk2><a:lt2><a:srgbClr val="EEECE1"/></a:lt2>'
         + ''.join(f'<a:accent{i}><a:srgbClr val="4F81BD"/></a:accent{i}>' for i in range(1, 7)) +
         '<a:hlink><a:srgbClr val="0000FF"/></a:hlink><a:folHlink><a:srgbClr val="800080"/></a:folHlink>'
         '</a:clrScheme><a:fontScheme name="f"><a:majorFont><a:latin typeface="DejaVu Sans"/><a:ea typeface=""/>'
         '<a:cs typeface=""/></a:majorFont><a:minorFont><a:latin typeface="DejaVu Sans"/><a:ea typeface=""/>'
         '<a:cs typeface=""/></a:minorFont></a:fontScheme><a:fmtScheme name="m"><a:fillStyleLst/><a:lnStyleLst/>'
         '<a:effectStyleLst/><a:bgFillStyleLst/></a:fmtScheme></a:themeElements></a:theme>')
# As presentation programs write it: text without a font of its own takes the theme's.
DEFAULT_TEXT_STYLE = ('<p:defaultTextStyle><a:defPPr/><a:lvl1pPr><a:defRPr sz="1800">'
                      '<a:latin typeface="+mn-lt"/><a:ea typeface="+mn-ea"/><a:cs typeface="+mn-cs"/>'
                      '</a:defRPr></a:lvl1pPr></p:defaultTextStyle>')
CLR_MAP = ('<p:clrMap bg1="lt1" tx1="dk1" bg2="lt2" tx2="dk2" accent1="accent1" accent2="accent2" '
           'accent3="accent3" accent4="accent4" accent5="accent5" accent6="accent6" hlink="hlink" '
           'folHlink="folHlink"/>')


def rels(items):
    body = ''.join(f'<Relationship Id="{i}" Type="{REL}{t}" Target="{target}"/>' for i, t, target in items)
    return f'<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">{body}</Relationships>'


def write_deck(path, slides):
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr('[Content_Types].xml',
                   '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                   '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                   '<Default Extension="xml" ContentType="application/xml"/>'
                   '<Override PartName="/ppt/presentation.xml" ContentType="application/'
                   'vnd.openxmlformats-officedocument.presentationml.presentation.main+xml"/>'
                   '</Types>')
        z.writestr('_rels/.rels', rels([('rId1', 'officeDocument', 'ppt/presentation.xml')]))
        ids, pres_rels = '', []
        for n, (slide_id, title, lines, creation) in enumerate(slides, 1):
            z.writestr(f'ppt/slides/slide{n}.xml', slide(title, lines, creation))
            z.writestr(f'ppt/slides/_rels/slide{n}.xml.rels',
                       rels([('rId1', 'slideLayout', '../slideLayouts/slideLayout1.xml')]))
            ids += f'<p:sldId id="{slide_id}" r:id="rIdS{n}"/>'
            pres_rels.append((f'rIdS{n}', 'slide', f'slides/slide{n}.xml'))
        z.writestr('ppt/presentation.xml',
                   f'<?xml version="1.0" encoding="UTF-8"?><p:presentation {NS}><p:sldIdLst>{ids}'
                   '</p:sldIdLst><p:sldSz cx="12192000" cy="6858000"/>' + DEFAULT_TEXT_STYLE +
                   '</p:presentation>')
        pres_rels.append(('rIdM', 'slideMaster', 'slideMasters/slideMaster1.xml'))
        z.writestr('ppt/_rels/presentation.xml.rels', rels(pres_rels))
        z.writestr('ppt/slideLayouts/slideLayout1.xml', f'<p:sldLayout {NS}>{EMPTY_TREE}</p:sldLayout>')
        z.writestr('ppt/slideLayouts/_rels/slideLayout1.xml.rels',
                   rels([('rId1', 'slideMaster', '../slideMasters/slideMaster1.xml')]))
        z.writestr('ppt/slideMasters/slideMaster1.xml', f'<p:sldMaster {NS}>{EMPTY_TREE}{CLR_MAP}</p:sldMaster>')
        z.writestr('ppt/slideMasters/_rels/slideMaster1.xml.rels',
                   rels([('rId1', 'slideLayout', '../slideLayouts/slideLayout1.xml'),
                         ('rId2', 'theme', '../theme/theme1.xml')]))
        z.writestr('ppt/theme/theme1.xml', THEME)


PLAN = (256, 'Plan for the year', ['Open two new offices', 'Hire five engineers'], 1001)
BUDGET = (257, 'Budget', ['Travel stays the same', 'Rent goes up'], 1002)
TEAM = (258, 'Team', ['Alice leads design', 'Bob leads sales'], 1003)

if __name__ == '__main__':
    folder = sys.argv[1]
    write_deck(f'{folder}/plan_a.pptx', [PLAN, BUDGET, TEAM])
    edited = (256, 'Plan for the year', ['Open three new offices', 'Hire five engineers'], 1001)
    write_deck(f'{folder}/plan_b.pptx', [edited, TEAM, BUDGET])
