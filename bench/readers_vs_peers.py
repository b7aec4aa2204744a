#!/usr/bin/python3
"""Runs the text and Word readers beside peer tools on the same files and prints ratios.

Files (generated into a temporary folder, fixed seed): a ~50 MB UTF-8 text of mixed CJK and
ASCII lines, and a ~500-page .docx (python3-docx: a heading, six body paragraphs of several
formatted runs, a table every twentieth page, a page break after each page).
Peers: `iconv -f UTF-8 -t UTF-8 | wc -l` on the text; the office suite's headless text export
(`soffice --headless --convert-to txt`, then `wc -l`) on the .docx — skipped with a message
when `soffice` is not installed. Ours: in-process (readers_bench: the reader calls alone, and
the whole readVersionPath pipeline) and end to end through quillo-bridge (`read_version`,
the JSON reply received in full, streamed through one buffer as the app passes it on).
Each wall figure is the best of a few rounds; user and system CPU time (summed over a
pipeline's processes, from the round that used least) are shown beside it because on a loaded
machine they are the steadier figures (their sum is exact, the split between them is sampled,
so trust user+sys for short rounds). Ratios are ours lines per second ÷ the peer's, so above
1 means ours is faster. Only ratios within one run mean anything. Usage:
  bench/readers_vs_peers.py <build dir> [--rounds N] [--text-mb 50] [--pages 500] [--keep DIR]
"""
import argparse, json, os, random, resource, shutil, subprocess, sys, tempfile, time

try:
    import docx
    from docx.enum.text import WD_BREAK
except ImportError:
    sys.exit('python3-docx is needed to generate the .docx (Debian package python3-docx)')

ASCII_WORDS = ('alpha beta gamma delta epsilon zeta theta kappa lambda sigma omega review '
               'draft version clause section appendix total 2024 v2 OK').split()
CJK = [chr(c) for c in range(0x4E00, 0x4E00 + 3000)]
PUNCT = '，。、；：「」（）'


def mixed_sentence(rng, cjk_chars, ascii_words):
    parts = []
    for _ in range(rng.randint(1, 4)):
        parts.append(''.join(rng.choices(CJK, k=max(1, cjk_chars // 3))) + rng.choice(PUNCT))
        parts.append(' '.join(rng.choices(ASCII_WORDS, k=max(1, ascii_words // 3))))
    return ''.join(parts)


def make_text(path, megabytes, rng):
    """Lines of 0–~150 bytes mixing CJK and ASCII, a few blank lines and tabs."""
    pool = []
    for _ in range(20000):
        roll = rng.random()
        if roll < 0.05:
            pool.append('')
        elif roll < 0.10:
            pool.append('\t'.join(rng.choices(ASCII_WORDS, k=rng.randint(2, 6))))
        else:
            pool.append(mixed_sentence(rng, rng.randint(3, 20), rng.randint(1, 8)))
    target = megabytes * 1_000_000
    written = 0
    with open(path, 'w', encoding='utf-8', newline='\n') as f:
        while written < target:
            chunk = '\n'.join(rng.choices(pool, k=10000)) + '\n'
            f.write(chunk)
            written += len(chunk.encode('utf-8'))


def make_docx(path, pages, rng):
    """One heading and six paragraphs of mixed runs per page, then a page break; a table every
    twentieth page. Six paragraphs fill most of an A4/Letter page, so the office suite lays 500
    pages out as about 540 (the pages holding a table overflow)."""
    document = docx.Document()
    for page in range(pages):
        document.add_heading(f'第 {page + 1} 节 Section {page + 1}', level=1 + page % 3)
        for _ in range(6):
            paragraph = document.add_paragraph()
            for k in range(3):
                run = paragraph.add_run(mixed_sentence(rng, 30, 12))
                run.bold = k == 1
                run.italic = k == 2
        if page % 20 == 19:
            table = document.add_table(rows=6, cols=4)
            for row in table.rows:
                for cell in row.cells:
                    cell.text = mixed_sentence(rng, 6, 3)
        document.add_paragraph().add_run().add_break(WD_BREAK.PAGE)
    document.add_paragraph('结束 end')
    document.save(path)


def children_cpu_ms():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime * 1000, usage.ru_stime * 1000


def run_best(rounds, once):
    """`once()` → (wall ms, lines, extra) or None; gives the best wall time among the rounds
    and the user and system CPU time of the round that used least."""
    best, least = None, None
    for _ in range(rounds):
        user0, sys0 = children_cpu_ms()
        result = once()
        if result is None:
            return None
        user1, sys1 = children_cpu_ms()
        cpu = (user1 - user0, sys1 - sys0)
        if least is None or sum(cpu) < sum(least):
            least = cpu
        if best is None or result[0] < best[0]:
            best = result
    return {'wall': best[0], 'lines': best[1], 'user': least[0], 'sys': least[1],
            'extra': best[2]}


def timed(cmd, **kw):
    start = time.perf_counter()
    proc = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kw)
    elapsed = (time.perf_counter() - start) * 1000
    if proc.returncode != 0:
        print(f'  ! {" ".join(cmd[:3])}… failed: {proc.stderr.decode(errors="replace")[:300]}')
        return None, ''
    return elapsed, proc.stdout.decode()


def iconv_wc(path):
    def once():
        ms, out = timed(['sh', '-c', 'iconv -f UTF-8 -t UTF-8 "$1" | wc -l', 'sh', path])
        return None if ms is None else (ms, int(out.split()[0]), None)
    return once


def soffice_txt(soffice, path, work):
    profile = 'file://' + os.path.join(work, 'lo-profile')
    outdir = os.path.join(work, 'lo-out')

    def once():
        shutil.rmtree(outdir, ignore_errors=True)
        ms, _ = timed([soffice, f'-env:UserInstallation={profile}', '--headless',
                       '--convert-to', 'txt', '--outdir', outdir, path])
        if ms is None:
            return None
        out = os.path.join(outdir, os.path.splitext(os.path.basename(path))[0] + '.txt')
        if not os.path.exists(out):
            print('  ! soffice wrote no text file')
            return None
        with open(out, 'rb') as f:
            return ms, f.read().count(b'\n'), None
    return once


def in_process(bench, mode, path, rounds):
    """One readers_bench process doing `rounds` rounds, timed the same way as run_best."""
    ms, out = timed([bench, mode, path, str(rounds)])
    if ms is None or not out:
        return None
    fields = out.split()
    return {'wall': float(fields[0]), 'lines': int(fields[1]), 'user': float(fields[2]),
            'sys': float(fields[3]), 'extra': [float(x) for x in fields[4:]]}


def bridge_request(bridge, path, buffered):
    """A bridge with its start-up behind it, and the read_version request line for `path`."""
    proc = subprocess.Popen([bridge], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            bufsize=-1 if buffered else 0)
    # A first cheap command so start-up is not counted in the wall time.
    proc.stdin.write(b'{"id":0,"cmd":"format_size","args":{"bytes":1}}\n')
    proc.stdin.flush()
    proc.stdout.readline()
    request = json.dumps({'id': 1, 'cmd': 'read_version', 'args': {'path': path}},
                         ensure_ascii=False).encode() + b'\n'
    return proc, request


def record_count(path, bridge):
    """The record's line (or slide) count, from its JSON decoded in full; None when refused."""
    proc, request = bridge_request(bridge, path, True)
    proc.stdin.write(request)
    proc.stdin.flush()
    reply = json.loads(proc.stdout.readline())
    proc.stdin.close()
    proc.wait()
    if 'ok' not in reply:
        print(f'  ! bridge: {reply.get("error")}')
        return None
    record = reply['ok']
    # Text and Word versions count lines; decks count slides.
    return len(record['lines'] if 'lines' in record else record['slides'])


def bridge_read(bridge, path):
    """The time from the request to the last byte of the reply, received as the app's scheme
    handler passes it on: streamed through one reused buffer. (Python's readline of a 50 MB
    line, a fresh block per chunk and a join, costs more than the bridge's whole answer on a
    machine whose page faults are dear; the record is decoded once, untimed, for its count.)"""
    count = None

    def once():
        nonlocal count
        if count is None:
            count = record_count(path, bridge)
            if count is None:
                return None
        proc, request = bridge_request(bridge, path, False)
        buffer = bytearray(1 << 20)
        received, head = 0, b''
        start = time.perf_counter()
        proc.stdin.write(request)
        proc.stdin.flush()
        while True:
            n = proc.stdout.readinto(buffer)
            if not n:
                break
            if received == 0:
                head = bytes(buffer[:16])
            received += n
            if buffer.find(b'\n', 0, n) >= 0:
                break
        elapsed = (time.perf_counter() - start) * 1000
        proc.stdin.close()
        proc.wait()
        if not head.startswith(b'{"id":1,"ok":'):
            print(f'  ! bridge: no record ({head!r}…)')
            return None
        return elapsed, count, received
    return once


def report(title, rows, base_name):
    print(f'\n== {title}')
    print(f'  {"tool":34s} {"lines":>9s} {"wall ms":>9s} {"user ms":>9s} {"sys ms":>8s} '
          f'{"klines/s wall":>13s} {"klines/s cpu":>13s}')
    for name, row in rows.items():
        if row is None:
            print(f'  {name:34s} skipped or failed')
            continue
        cpu = row['user'] + row['sys']
        by_cpu = f'{row["lines"] / cpu:13.1f}' if cpu > 0 else f'{"n/a":>13s}'
        print(f'  {name:34s} {row["lines"]:9d} {row["wall"]:9.1f} {row["user"]:9.1f} '
              f'{row["sys"]:8.1f} {row["lines"] / row["wall"]:13.1f} {by_cpu}')
    base = rows.get(base_name)
    if base is None:
        print(f'  (no ratios: {base_name} did not run)')
        return

    def rate_ratio(row, ms):
        if ms(row) <= 0 or ms(base) <= 0:
            return None
        return (row['lines'] / ms(row)) / (base['lines'] / ms(base))

    for name, row in rows.items():
        if row is None or name == base_name:
            continue
        shown = []
        for label, ms in (('wall', lambda r: r['wall']), ('user', lambda r: r['user']),
                          ('user+sys', lambda r: r['user'] + r['sys'])):
            ratio = rate_ratio(row, ms)
            shown.append(f'{label} {ratio:7.2f}×' if ratio else f'{label}     n/a')
        print(f'  {name:34s} vs {base_name}: ' + '  '.join(shown))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('build')
    parser.add_argument('--rounds', type=int, default=3)
    parser.add_argument('--text-mb', type=int, default=50)
    parser.add_argument('--pages', type=int, default=500)
    parser.add_argument('--keep', help='write the generated files here and keep them')
    args = parser.parse_args()
    bench = os.path.join(args.build, 'bin', 'readers_bench')
    bridge = os.path.join(args.build, 'bin', 'quillo-bridge')
    for tool in (bench, bridge):
        if not os.access(tool, os.X_OK):
            sys.exit(f'{tool} is missing: build the readers_bench and quillo-bridge targets')
    soffice = shutil.which('soffice')
    rng = random.Random(7)
    with tempfile.TemporaryDirectory() as tmp:
        folder = args.keep or tmp
        os.makedirs(folder, exist_ok=True)
        text_path = os.path.join(folder, 'readers-bench.txt')
        docx_path = os.path.join(folder, 'readers-bench.docx')
        start = time.perf_counter()
        make_text(text_path, args.text_mb, rng)
        make_docx(docx_path, args.pages, rng)
        print(f'generated in {time.perf_counter() - start:.1f} s: text '
              f'{os.path.getsize(text_path) / 1e6:.1f} MB, docx {args.pages} pages '
              f'{os.path.getsize(docx_path) / 1e6:.1f} MB')

        rows = {
            'iconv | wc -l': run_best(args.rounds, iconv_wc(text_path)),
            'ours in-process (reader)': in_process(bench, 'text', text_path, args.rounds),
            'ours in-process (readVersionPath)': in_process(bench, 'version', text_path,
                                                            args.rounds),
            'ours via bridge (read_version)': run_best(args.rounds, bridge_read(bridge, text_path)),
        }
        report(f'{args.text_mb} MB UTF-8 text', rows, 'iconv | wc -l')
        stages = rows['ours in-process (reader)']
        if stages:
            print('  reader stages of the best round (ms): read {:.1f}, decode and split {:.1f}'
                  .format(*stages['extra']))

        rows, startup = {}, None
        if soffice is None:
            print('\nsoffice not found: the office-suite text export is skipped (install '
                  'libreoffice-writer-nogui to compare against it)')
        else:
            # The first start creates the profile; a one-line document then shows start-up cost.
            tiny = os.path.join(tmp, 'tiny.docx')
            small = docx.Document()
            small.add_paragraph('x')
            small.save(tiny)
            soffice_txt(soffice, tiny, tmp)()
            startup = run_best(args.rounds, soffice_txt(soffice, tiny, tmp))
            rows['soffice --convert-to txt'] = run_best(max(1, args.rounds - 1),
                                                        soffice_txt(soffice, docx_path, tmp))
        rows['ours in-process (reader)'] = in_process(bench, 'word', docx_path, args.rounds)
        rows['ours in-process (readVersionPath)'] = in_process(bench, 'version', docx_path,
                                                               args.rounds)
        rows['ours via bridge (read_version)'] = run_best(args.rounds,
                                                          bridge_read(bridge, docx_path))
        report(f'{args.pages}-page .docx', rows, 'soffice --convert-to txt')
        peer, ours = rows.get('soffice --convert-to txt'), rows['ours in-process (reader)']
        if peer and startup:
            print(f'  soffice on a one-paragraph .docx (start-up): wall {startup["wall"]:.1f} ms, '
                  f'user {startup["user"]:.1f} ms, sys {startup["sys"]:.1f} ms')
            net_wall = peer['wall'] - startup['wall']
            net_cpu = peer['user'] + peer['sys'] - startup['user'] - startup['sys']
            ours_cpu = ours['user'] + ours['sys'] if ours else 0
            if ours and net_wall > 0 and net_cpu > 0 and ours_cpu > 0:
                print(f'  soffice net of start-up: wall {net_wall:.1f} ms, user+sys {net_cpu:.1f} ms; '
                      f'ours in-process (reader) vs that: wall {net_wall / ours["wall"]:.2f}×, '
                      f'user+sys {net_cpu / ours_cpu:.2f}×')
        stages = rows['ours in-process (reader)']
        if stages:
            print('  reader stages of the best round (ms): read {:.1f}, convert {:.1f}'
                  .format(*stages['extra']))


if __name__ == '__main__':
    sys.exit(main())
