#!/usr/bin/python3
"""Reads decks twice, by quillo-bridge (`read_version`) and by an independent reader written
here with zipfile and ElementTree, and fails on any difference in the slide records: ids,
creation ids, picture keys, lines and titles.

Decks: a generated one (scripts/fixtures/make_deck.py: tables, groups, SmartArt, shared and
hidden slides) and, when $QUILLO_CORPUS names the external corpus, every deck in its pptx/
folder. Without a corpus the generated deck is still checked and the test ends as skipped
(exit 77) with a "skipped: " line. Usage: cross_check.py <quillo-bridge> <work folder>
"""
import hashlib, json, os, posixpath, subprocess, sys, tempfile, zipfile
import xml.etree.ElementTree as ET

A = '{http://schemas.openxmlformats.org/drawingml/2006/main}'
P = '{http://schemas.openxmlformats.org/presentationml/2006/main}'
R = '{http://schemas.openxmlformats.org/officeDocument/2006/relationships}'
DGM = '{http://schemas.openxmlformats.org/drawingml/2006/diagram}'
MC = '{http://schemas.openxmlformats.org/markup-compatibility/2006}'
P14 = '{http://schemas.microsoft.com/office/powerpoint/2010/main}'
PKG = '{http://schemas.openxmlformats.org/package/2006/relationships}'
WHITESPACE = ' \t\n\r\f\v\u00a0\u1680\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008' \
             '\u2009\u200a\u2028\u2029\u202f\u205f\u3000\ufeff'


def rels_of(z, part):
    folder, name = posixpath.split(part)
    rels_name = posixpath.join(folder, '_rels', name + '.rels')
    out = {}
    if rels_name not in z.namelist():
        return out
    for rel in ET.fromstring(z.read(rels_name)).iter(PKG + 'Relationship'):
        if rel.get('TargetMode') == 'External':
            continue
        target = rel.get('Target')
        joined = target[1:] if target.startswith('/') else posixpath.join(folder, target)
        out[rel.get('Id')] = posixpath.normpath(joined)
    return out


def body_text(body):
    if body is None:
        return ''
    paragraphs = []
    for p in body.findall(A + 'p'):
        text = ''
        for item in p:
            if item.tag in (A + 'r', A + 'fld'):
                t = item.find(A + 't')
                text += (t.text or '') if t is not None else ''
            elif item.tag == A + 'br':
                text += '\n'
        paragraphs.append(text)
    return '\n'.join(paragraphs)


def shapes_text(z, tree, rels, out):
    for shape in tree:
        if shape.tag == P + 'grpSp':
            shapes_text(z, shape, rels, out)
        elif shape.tag == MC + 'AlternateContent':
            choice = shape.find(MC + 'Choice')
            shapes_text(z, choice if choice is not None else shape.find(MC + 'Fallback'), rels, out)
        elif shape.tag == P + 'sp':
            text = body_text(shape.find(P + 'txBody'))
            if text:
                out.append(text)
        elif shape.tag == P + 'graphicFrame':
            data = shape.find(A + 'graphic/' + A + 'graphicData')
            table = data.find(A + 'tbl') if data is not None else None
            if table is not None:
                for row in table.findall(A + 'tr'):
                    cells = [body_text(tc.find(A + 'txBody')) for tc in row.findall(A + 'tc')]
                    if any(cells):
                        out.append('\t'.join(cells))
                continue
            ids = data.find(DGM + 'relIds') if data is not None else None
            if ids is not None and rels.get(ids.get(R + 'dm')) in z.namelist():
                model = ET.fromstring(z.read(rels[ids.get(R + 'dm')]))
                texts = []
                for pt in model.iter(DGM + 'pt'):
                    pr = pt.find(DGM + 'prSet')
                    if pt.get('type', 'node') in ('pres', 'doc'):
                        continue
                    if pr is not None and pr.get('phldr') in ('1', 'true'):
                        continue
                    text = body_text(pt.find(DGM + 't'))
                    if text:
                        texts.append(text)
                if texts:
                    out.append('\n'.join(texts))


def read_deck(path):
    z = zipfile.ZipFile(path)
    root_rels = ET.fromstring(z.read('_rels/.rels'))
    presentation = next(posixpath.normpath(r.get('Target').lstrip('/'))
                        for r in root_rels.iter(PKG + 'Relationship')
                        if r.get('Type').endswith('/officeDocument'))
    prels = rels_of(z, presentation)
    pres = ET.fromstring(z.read(presentation))
    slides = []
    for entry in pres.find(P + 'sldIdLst'):
        part = prels[entry.get(R + 'id')]
        root = ET.fromstring(z.read(part))
        rels = rels_of(z, part)
        record = {'id': int(entry.get('id')) if entry.get('id', '').lstrip('-').isdigit() else 0}
        for ext in root.findall(P + 'cSld/' + P + 'extLst/' + P + 'ext'):
            found = ext.find(P14 + 'creationId')
            if found is not None:
                if found.get('val'):
                    record['creationId'] = found.get('val')
                break
        digests = [hashlib.sha256(z.read(rels[b.get(R + 'embed')])).hexdigest()
                   for b in root.iter(A + 'blip')
                   if rels.get(b.get(R + 'embed')) in z.namelist()]
        if digests:
            record['imageKey'] = '.'.join(digests)
        texts = []
        shapes_text(z, root.find(P + 'cSld/' + P + 'spTree'), rels, texts)
        text = '\n'.join(texts).replace('\r\n', '\n').replace('\r', '\n')
        record['lines'] = text.split('\n') if text else []
        slides.append(record)
    trimmed = [[l.strip(WHITESPACE) for l in s['lines'] if l.strip(WHITESPACE)] for s in slides]
    counts = {}
    for lines in trimmed:
        for line in set(lines):
            counts[line] = counts.get(line, 0) + 1
    for slide, lines in zip(slides, trimmed):
        title = next((l for l in lines if counts[l] == 1), None)
        if title is not None:
            slide['bodyTitle'] = title
    return slides


def bridge_reads(bridge, paths):
    calls = ''.join(json.dumps({'id': i, 'cmd': 'read_version', 'args': {'path': p}}) + '\n'
                    for i, p in enumerate(paths))
    out = subprocess.run([bridge], input=calls.encode(), stdout=subprocess.PIPE, check=True).stdout
    answers = {}
    for line in out.decode().splitlines():
        answer = json.loads(line)
        answers[answer['id']] = answer
    return [answers[i] for i in range(len(paths))]


def main():
    bridge, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    here = os.path.dirname(os.path.abspath(__file__))
    generated = os.path.join(tempfile.mkdtemp(dir=work), 'generated.pptx')
    subprocess.run([sys.executable, os.path.join(here, '../../scripts/fixtures/make_deck.py'),
                    generated, '--slides', '40'], check=True)
    decks = [generated]
    corpus = os.environ.get('QUILLO_CORPUS', '')
    if corpus:
        folder = os.path.join(corpus, 'pptx')
        decks += sorted(os.path.join(folder, n) for n in os.listdir(folder) if n.endswith('.pptx'))
    failures = 0
    for path, answer in zip(decks, bridge_reads(bridge, decks)):
        name = os.path.basename(path)
        if 'ok' not in answer:
            print(f'{name}: read_version failed: {answer.get("error")}')
            failures += 1
            continue
        ours, theirs = answer['ok']['slides'], read_deck(path)
        if ours != theirs:
            failures += 1
            print(f'{name}: the records differ')
            for i, (a, b) in enumerate(zip(ours, theirs)):
                if a != b:
                    print(f'  slide {i + 1}:\n    ours   {json.dumps(a, ensure_ascii=False)}\n'
                          f'    theirs {json.dumps(b, ensure_ascii=False)}')
            if len(ours) != len(theirs):
                print(f'  {len(ours)} slides against {len(theirs)}')
        else:
            print(f'{name}: {len(ours)} slides agree')
    if failures:
        sys.exit(1)
    if not corpus:
        print('skipped: no corpus folder (set QUILLO_CORPUS to one); the generated deck agrees')
        sys.exit(77)


if __name__ == '__main__':
    main()
