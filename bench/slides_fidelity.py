#!/usr/bin/python3
"""How closely our slide drawings follow an independent renderer.

Every slide of each deck is drawn twice: by our renderer (bench/slides_draw → SVG → PNG through
rsvg-convert) and by LibreOffice's headless PDF export (→ PNG through pdftoppm, hidden slides
included). Both pictures are made the same width; the script reports per slide

  - the share of differing pixels (a channel-sum difference above 24 on white, the rule the app
    compares pages with), and
  - where the text lands: each line of LibreOffice's text layer (pdftotext -bbox-layout) is
    matched by its text to a line of our drawing (text elements on one baseline, measured with
    the font fontconfig picks for them, from 0.95 of the size above the baseline to 0.35 below
    it, as pdftotext measures LibreOffice's words), and counted as placed when its left, right,
    top and bottom edges lie within 2 % of the slide's size of LibreOffice's.

It writes side-by-side pictures (LibreOffice left, ours right) of each deck's first slide and
of the slides that differ most into OUT, and ends with the median differing share and the
share of placed lines over all slides.

Without decks given it takes the decks the project makes itself (tests/e2e/make_page_decks.py)
and, when QUILLO_CORPUS names a corpus folder, the .pptx files of its pptx/ folder; without one
the corpus decks are reported as skipped.

  bench/slides_fidelity.py BUILD_DIR [--out DIR] [--width PX] [--reference-cache DIR]
                           [DECK.pptx ...]

Needs libreoffice-impress, poppler-utils, librsvg2-bin and python3-pil (development tools
only; the app depends on none of them).
"""
import argparse
import hashlib
import html
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from pathlib import Path

from PIL import Image, ImageChops, ImageFont, ImageMath

HERE = Path(__file__).resolve().parent
TOLERANCE = 0.02
# pdftotext's word boxes reach from 0.95 of the font size above the baseline to 0.35 below it
# when the PDF's font descriptors give no ascent and descent, as LibreOffice's do not. Our lines
# are measured the same way: the fonts' own line metrics would make a 60-point line a quarter
# of its size shorter than LibreOffice's and count it misplaced wherever it lands.
REFERENCE_ASCENT, REFERENCE_DESCENT = 0.95, 0.35
SVG = '{http://www.w3.org/2000/svg}'


def run(*args, **kw):
    return subprocess.run(args, check=True, capture_output=True, text=True, **kw)


def libreoffice_pdf(deck, work, cache=None):
    """The deck as PDF by LibreOffice, hidden slides included, in a private profile. With a
    cache folder the PDF is kept there under the deck's digest and reused while the deck
    stays the same (LibreOffice's export is the slow half of a run)."""
    if cache:
        kept = cache / (hashlib.sha256(deck.read_bytes()).hexdigest() + '.pdf')
        if kept.exists():
            return kept
    profile = work / 'lo-profile'
    options = '{"ExportHiddenSlides":{"type":"boolean","value":"true"}}'
    run('soffice', f'-env:UserInstallation=file://{profile}', '--headless', '--convert-to',
        f'pdf:impress_pdf_Export:{options}', '--outdir', str(work), str(deck), timeout=600)
    pdf = work / (deck.stem + '.pdf')
    if not pdf.exists():
        raise RuntimeError('LibreOffice wrote no PDF')
    if cache:
        cache.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(pdf, kept)
    return pdf


# A bullet or a list number LibreOffice writes as the first word of a line: our drawing has
# them as outlines, never as text.
LIST_MARK = re.compile(r'[^\w\s]{1,2}|\(?(\d{1,3}|[A-Za-z]|[ivxlcdmIVXLCDM]{1,6})[.)]')


def libreoffice_lines(pdf):
    """Per page: (page width, page height, [(text, xMin, yMin, xMax, yMax, rest)]) in points;
    `rest` is (text, xMin, yMin, xMax, yMax) of the line without its first word when that word
    is a bullet or a list number, else None."""
    text = run('pdftotext', '-bbox-layout', str(pdf), '-').stdout
    pages = []
    word_pattern = (r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">'
                    r'(.*?)</word>')
    for page in re.finditer(r'<page width="([\d.]+)" height="([\d.]+)">(.*?)</page>', text, re.S):
        width, height = float(page[1]), float(page[2])
        lines = []
        for line in re.finditer(r'<line xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" '
                                r'yMax="([\d.]+)">(.*?)</line>', page[3], re.S):
            words = [(html.unescape(w[5]), *map(float, w.group(1, 2, 3, 4)))
                     for w in re.finditer(word_pattern, line[5], re.S)]
            rest = None
            if len(words) > 1 and LIST_MARK.fullmatch(words[0][0]):
                kept = words[1:]
                rest = (' '.join(w[0] for w in kept), min(w[1] for w in kept),
                        min(w[2] for w in kept), max(w[3] for w in kept), max(w[4] for w in kept))
            lines.append((' '.join(w[0] for w in words), *map(float, line.group(1, 2, 3, 4)),
                          rest))
        pages.append((width, height, lines))
    return pages


_fonts = {}


def font_for(family, bold, italic, size):
    key = (family, bold, italic, round(size * 4))
    if key not in _fonts:
        pattern = family + (':bold' if bold else '') + (':italic' if italic else '')
        path = run('fc-match', '-f', '%{file}', pattern).stdout
        _fonts[key] = ImageFont.truetype(path, max(1, round(size)))
    return _fonts[key]


def our_lines(svg_path):
    """(width, height, [(text, x0, top, x1, bottom)]) of our drawing, in its own units.

    Text elements under a transformed group (rotated or flipped text) are left out."""
    root = ET.parse(svg_path).getroot()
    width, height = float(root.get('width')), float(root.get('height'))
    pieces = []

    def walk(node, transformed):
        for child in node:
            moved = transformed or (child.tag != SVG + 'text' and child.get('transform') is not None)
            if child.tag == SVG + 'text' and not transformed and child.get('transform') is None:
                text = ''.join(child.itertext())
                if text.strip():
                    pieces.append(child)
            else:
                walk(child, moved)

    walk(root, False)
    rows = {}

    def measure(text, style, x, y, baseline):
        size = float(style.get('font-size', '16'))
        family = style.get('font-family', 'sans-serif').split(',')[0].strip(" '\"")
        font = font_for(family, style.get('font-weight') == 'bold',
                        style.get('font-style') == 'italic', size)
        # LibreOffice's line boxes hold its words: spaces at either end are not part of them.
        words = text.strip()
        if not words:
            return
        lead = text[:len(text) - len(text.lstrip())]
        x += font.getlength(lead) * size / max(1, round(size)) if lead else 0
        text = words
        advance = font.getlength(text) * size / max(1, round(size))
        anchor = style.get('text-anchor', 'start')
        if anchor == 'middle':
            x -= advance / 2
        elif anchor == 'end':
            x -= advance
        rows.setdefault(round(baseline * 2), []).append(
            (x, text, x + advance, y - REFERENCE_ASCENT * size, y + REFERENCE_DESCENT * size))

    for element in pieces:
        x, y = float(element.get('x', '0')), float(element.get('y', '0'))
        # A line of several runs is one text element with a positioned tspan per run, each
        # styled on its own (the element's attributes are the defaults).
        if element.text:
            measure(element.text, element.attrib, x, y, y)
        for span in element:
            style = {**element.attrib, **span.attrib}
            text = ''.join(span.itertext())
            if text:
                measure(text, style, float(span.get('x', x)), float(span.get('y', y)), y)
    lines = []
    for row in rows.values():
        row.sort()
        # Pieces on one baseline further apart than a few characters are separate lines
        # (table cells, columns).
        current = None
        for x0, text, x1, top, bottom in row:
            if current and x0 - current[3] < 0.6 * (bottom - top):
                current = [current[0] + text, current[1], min(current[2], top), x1,
                           max(current[4], bottom)]
            else:
                if current:
                    lines.append((current[0], current[1], current[2], current[3], current[4]))
                current = [text, x0, top, x1, bottom]
        if current:
            lines.append((current[0], current[1], current[2], current[3], current[4]))
    return width, height, lines


def squeeze(text):
    return re.sub(r'\s+', '', text)


EDGES = ('left', 'top', 'right', 'bottom')


def placed_lines(reference, ours):
    """(matched, placed, missed) of reference's lines: matched by text to one of ours, placed
    when every edge is within the tolerance (all in fractions of the slide). `missed` lists the
    matched lines that are not placed with their edges' offsets (ours minus LibreOffice's)."""
    free = list(ours)
    matched = placed = 0
    missed = []
    for text, *box, rest in reference:
        key = squeeze(text)
        if not key:
            continue

        def nearest(key, box):
            # Of our lines with the same text (a word repeated over a diagram) the nearest one.
            return [(max(abs(b - a) for a, b in zip(box, mine)), i)
                    for i, (other, *mine) in enumerate(free) if squeeze(other) == key]

        same = nearest(key, box)
        if not same and rest:
            # A bulleted or numbered line: its text, without the mark, where its words are.
            text, *box = rest
            same = nearest(squeeze(text), box)
        if not same:
            continue
        _, i = min(same)
        offsets = [b - a for a, b in zip(box, free[i][1:])]
        matched += 1
        if all(abs(d) <= TOLERANCE for d in offsets):
            placed += 1
        else:
            missed.append((text, offsets))
        del free[i]
    return matched, placed, missed


def describe_miss(text, offsets):
    shown = text if len(text) <= 40 else text[:39] + '…'
    edges = ' '.join(f'{edge} {d:+.1%}' for edge, d in zip(EDGES, offsets)
                     if abs(d) > TOLERANCE)
    return f'{shown!r}: {edges}'


def differing_share(a, b):
    """Share of pixels whose channel-sum difference is above 24 (both on white)."""
    diff = ImageChops.difference(a, b)
    r, g, bl = diff.split()
    total = ImageMath.eval('convert(a + b + c > 24, "L")', a=r, b=g, c=bl)
    changed = total.histogram()[1]
    return changed / (a.width * a.height)


def on_white(image):
    image = image.convert('RGBA')
    canvas = Image.new('RGBA', image.size, (255, 255, 255, 255))
    return Image.alpha_composite(canvas, image).convert('RGB')


def compare_deck(build, deck, work, out, width, cache=None):
    work.mkdir(parents=True)
    pdf = libreoffice_pdf(deck, work, cache)
    reference_pages = libreoffice_lines(pdf)
    drawn = subprocess.run([str(build / 'bin' / 'slides_draw'), str(deck), str(work)],
                           capture_output=True, text=True)
    if drawn.returncode != 0:
        raise RuntimeError('slides_draw: ' + drawn.stderr.strip())
    ours = sorted(work.glob('slide-*.svg'), key=lambda p: int(p.stem.split('-')[1]))
    if len(ours) != len(reference_pages):
        raise RuntimeError(f'{len(ours)} slides drawn, LibreOffice exported {len(reference_pages)}')
    run('pdftoppm', '-png', '-scale-to-x', str(width), '-scale-to-y', '-1', str(pdf),
        str(work / 'lo'))
    reference_pngs = sorted(work.glob('lo-*.png'), key=lambda p: int(p.stem.split('-')[-1]))
    results = []
    for n, (svg, png, page) in enumerate(zip(ours, reference_pngs, reference_pages), start=1):
        mine_png = work / f'ours-{n}.png'
        run('rsvg-convert', '-w', str(width), '-o', str(mine_png), str(svg))
        reference = on_white(Image.open(png))
        mine = on_white(Image.open(mine_png))
        if mine.size != reference.size:
            mine = mine.resize(reference.size, Image.LANCZOS)
        share = differing_share(reference, mine)
        page_w, page_h, lines = page
        svg_w, svg_h, my_lines = our_lines(svg)
        def scaled(t, x0, y0, x1, y1):
            return (t, x0 / page_w, y0 / page_h, x1 / page_w, y1 / page_h)

        reference_boxes = [(*scaled(*line[:5]), rest and scaled(*rest))
                           for *line, rest in lines]
        my_boxes = [(t, x0 / svg_w, y0 / svg_h, x1 / svg_w, y1 / svg_h)
                    for t, x0, y0, x1, y1 in my_lines]
        matched, placed, missed = placed_lines(reference_boxes, my_boxes)
        results.append({'slide': n, 'share': share, 'lines': len(reference_boxes),
                        'matched': matched, 'placed': placed, 'missed': missed,
                        'pair': (reference, mine)})
    keep = {1} | {r['slide'] for r in sorted(results, key=lambda r: -r['share'])[:2]}
    for r in results:
        if r['slide'] in keep:
            reference, mine = r['pair']
            side = Image.new('RGB', (reference.width * 2 + 8, reference.height), (128, 128, 128))
            side.paste(reference, (0, 0))
            side.paste(mine, (reference.width + 8, 0))
            side.save(out / f'{deck.stem}-slide-{r["slide"]}.png')
        del r['pair']
    return results


def default_decks(work):
    own = work / 'own-decks'
    own.mkdir()
    run(sys.executable, str(HERE.parent / 'tests' / 'e2e' / 'make_page_decks.py'), str(own))
    decks = sorted(own.glob('*.pptx'))
    corpus = os.environ.get('QUILLO_CORPUS')
    if corpus and (Path(corpus) / 'pptx').is_dir():
        decks += sorted((Path(corpus) / 'pptx').glob('*.pptx'))
    else:
        print('corpus decks: skipped — QUILLO_CORPUS does not name a corpus folder with pptx/')
    return decks


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('build', type=Path)
    parser.add_argument('decks', nargs='*', type=Path)
    parser.add_argument('--out', type=Path, default=Path('slides-fidelity'))
    parser.add_argument('--width', type=int, default=960)
    parser.add_argument('--reference-cache', type=Path,
                        help="keep LibreOffice's PDFs here and reuse them on later runs")
    args = parser.parse_intermixed_args()
    for tool in ('soffice', 'pdftoppm', 'pdftotext', 'rsvg-convert', 'fc-match'):
        if shutil.which(tool) is None:
            sys.exit(f'{tool} is missing (libreoffice-impress, poppler-utils, librsvg2-bin, fontconfig)')
    args.out.mkdir(parents=True, exist_ok=True)
    work = Path(tempfile.mkdtemp(prefix='quillo-fidelity-'))
    try:
        decks = args.decks or default_decks(work)
        shares, lines, matched, placed = [], 0, 0, 0
        for i, deck in enumerate(decks):
            try:
                results = compare_deck(args.build.resolve(), deck.resolve(), work / f'deck-{i}',
                                       args.out, args.width, args.reference_cache)
            except (RuntimeError, subprocess.SubprocessError) as error:
                print(f'{deck.name}: skipped — {error}')
                continue
            for r in results:
                shares.append(r['share'])
                lines += r['lines']
                matched += r['matched']
                placed += r['placed']
            deck_shares = [r['share'] for r in results]
            deck_matched = sum(r['matched'] for r in results)
            deck_placed = sum(r['placed'] for r in results)
            print(f'{deck.name}: {len(results)} slides, differing pixels median '
                  f'{statistics.median(deck_shares):.1%} (worst {max(deck_shares):.1%}), lines '
                  f'placed {deck_placed}/{deck_matched} matched of '
                  f'{sum(r["lines"] for r in results)}')
            for r in results:
                for text, offsets in r['missed']:
                    print(f'  slide {r["slide"]} misses {describe_miss(text, offsets)}')
        if shares:
            print(f'all: {len(shares)} slides, median differing pixels {statistics.median(shares):.1%}, '
                  f'lines within {TOLERANCE:.0%}: {placed}/{matched} matched '
                  f'({placed / max(1, matched):.0%}), {matched}/{lines} of LibreOffice\'s lines '
                  f'matched by text; side-by-side pictures in {args.out}')
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    main()
