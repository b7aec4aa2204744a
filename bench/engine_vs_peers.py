#!/usr/bin/env python3
"""Runs the comparison engine beside peer diff tools on the same line lists and prints ratios.

Cases: 10k, 100k and 1M lines with ~1 % scattered edits, a 20k-line full rewrite (every line
changed) and long CJK lines (one character per line, so every tool diffs the same tokens).
Peers: GNU diff (default and --minimal), git diff --no-index, npm diff's diffArrays (the call
alone). Ours: in-process (engine_bench), and end to end through quillo-bridge (JSON in and out).
Only ratios within one run mean anything. Usage:
  bench/engine_vs_peers.py <build dir> [--cases 10k,100k,...] [--npm-timeout SECONDS]
"""
import argparse, json, os, random, resource, subprocess, sys, tempfile, time

HERE = os.path.dirname(os.path.abspath(__file__))
TESTS = os.path.join(HERE, '..', 'tests')
WORDS = ('alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi '
         'rho sigma tau upsilon phi chi psi omega').split()


def sentence(rng):
    return ' '.join(rng.choice(WORDS) for _ in range(rng.randint(4, 10))) + f' {rng.randrange(10**9)}'


def scattered(n, rng):
    old = [sentence(rng) for _ in range(n)]
    new = []
    for line in old:
        roll = rng.random()
        if roll < 0.004:
            continue  # deleted
        if roll < 0.008:
            new.append(sentence(rng))  # inserted before
        new.append(sentence(rng) if 0.008 <= roll < 0.012 else line)
    return old, new


def rewrite(n, rng):
    old = [sentence(rng) for _ in range(n)]
    new = [line.replace(' ', ' new ', 1) + ' x' for line in old]
    return old, new


def cjk(n, rng):
    old = [chr(0x4E00 + rng.randrange(3000)) for _ in range(n)]
    new = [chr(0x4E00 + rng.randrange(3000)) if rng.random() < 0.01 else c for c in old]
    return old, new


CASES = {
    '10k': lambda r: scattered(10_000, r),
    '100k': lambda r: scattered(100_000, r),
    '1M': lambda r: scattered(1_000_000, r),
    'rewrite20k': lambda r: rewrite(20_000, r),
    'cjk200k': lambda r: cjk(200_000, r),
}

NPM_SCRIPT = r"""
const { diffArrays } = await import('diff');
const fs = await import('node:fs');
const read = (p) => { const t = fs.readFileSync(p, 'utf8'); const l = t.split('\n'); l.pop(); return l; };
const a = read(process.argv[2]), b = read(process.argv[3]);
const t0 = performance.now();
const r = diffArrays(a, b);
console.log((performance.now() - t0).toFixed(1), r.length);
"""


def timed(cmd, timeout=None, **kw):
    start = time.perf_counter()
    try:
        proc = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=timeout, **kw)
    except subprocess.TimeoutExpired:
        return None, ''
    return (time.perf_counter() - start) * 1000, proc.stdout.decode()


def peak_rss_kb(cmd):
    out = subprocess.run(['/usr/bin/time', '-f', '%M'] + cmd, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE).stderr.decode().strip().splitlines()
    return int(out[-1]) if out and out[-1].isdigit() else None


def bridge_ms(bridge, old, new):
    proc = subprocess.Popen([bridge], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    request = json.dumps({'id': 1, 'cmd': 'diff_sequences', 'args': {'old': old, 'new': new}},
                         ensure_ascii=False).encode() + b'\n'
    start = time.perf_counter()
    proc.stdin.write(request)
    proc.stdin.flush()
    line = proc.stdout.readline()
    elapsed = (time.perf_counter() - start) * 1000
    proc.stdin.close()
    proc.wait()
    return elapsed if b'"ok"' in line else None


def bridge_align(bridge, old, new, path):
    """align_versions through quillo-bridge, JSON in and out: (wall ms, peak RSS kB). The
    request is written to a file first and fed as the bridge's input, so the wall time and the
    peak memory are the bridge's own (start-up included, as a command-line diff pays it too)."""
    with open(path, 'w', encoding='utf-8') as f:
        json.dump({'id': 1, 'cmd': 'align_versions',
                   'args': {'left': {'id': 'A', 'lines': old}, 'right': {'id': 'B', 'lines': new}}},
                  f, ensure_ascii=False)
        f.write('\n')
    with open(path, 'rb') as request:
        start = time.perf_counter()
        proc = subprocess.run(['/usr/bin/time', '-f', '%M', bridge], stdin=request,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        elapsed = (time.perf_counter() - start) * 1000
    if not proc.stdout.startswith(b'{"id":1,"ok":'):
        return None, None
    rss = proc.stderr.decode().strip().splitlines()
    return elapsed, int(rss[-1]) if rss and rss[-1].isdigit() else None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('build')
    parser.add_argument('--cases', default=','.join(CASES))
    parser.add_argument('--npm-timeout', type=float, default=150)
    args = parser.parse_args()
    bench = os.path.join(args.build, 'bin', 'engine_bench')
    bridge = os.path.join(args.build, 'bin', 'quillo-bridge')
    rng = random.Random(42)
    with tempfile.TemporaryDirectory() as tmp:
        npm_script = os.path.join(TESTS, 'engine_bench_npm.tmp.mjs')
        with open(npm_script, 'w') as f:
            f.write(NPM_SCRIPT)
        try:
            for name in args.cases.split(','):
                old, new = CASES[name](rng)
                a, b = os.path.join(tmp, 'old.txt'), os.path.join(tmp, 'new.txt')
                for path, lines in ((a, old), (b, new)):
                    with open(path, 'w', encoding='utf-8') as f:
                        f.write('\n'.join(lines) + '\n')
                row = {}
                row['gnu diff'], _ = timed(['diff', a, b])
                row['diff --minimal'], _ = timed(['diff', '--minimal', a, b])
                row['git diff'], _ = timed(['git', 'diff', '--no-index', '--no-color', a, b])
                t, out = timed(['node', npm_script, a, b], timeout=args.npm_timeout, cwd=TESTS)
                row['npm diffArrays (call)'] = float(out.split()[0]) if t and out else None
                t, out = timed([bench, 'diff', a, b])
                row['ours in-process'] = float(out.split()[0]) if out else None
                row['  (engine only)'] = float(out.split()[2]) if out else None
                if name in ('rewrite20k', '10k', '100k'):
                    t, out = timed([bench, 'align', a, b])
                    row['ours alignVersions'] = float(out.split()[0]) if out else None
                    row['  (align only)'] = float(out.split()[2]) if out else None
                if name in ('100k', '10k'):
                    row['ours via bridge'] = bridge_ms(bridge, old, new)
                align_kb = None
                if name in ('100k', '10k', '1M'):
                    row['align_versions via bridge'], align_kb = bridge_align(
                        bridge, old, new, os.path.join(tmp, 'request.json'))
                print(f'\n== {name}: {len(old)} → {len(new)} lines')
                base = row['gnu diff']
                for tool, ms in row.items():
                    shown = 'timeout' if ms is None else f'{ms:10.1f} ms  ({ms / base:6.2f}× GNU diff)'
                    print(f'  {tool:24s} {shown}')
                ours = row['ours in-process']
                if row.get('npm diffArrays (call)') and ours:
                    print(f'  npm diffArrays / ours:   {row["npm diffArrays (call)"] / ours:8.1f}×')
                if row.get('diff --minimal') and row.get('ours alignVersions'):
                    print(f'  alignVersions / diff --minimal: {row["ours alignVersions"] / row["diff --minimal"]:6.2f}×')
                if name == '1M':
                    ours_kb, gnu_kb = peak_rss_kb([bench, 'diff', a, b]), peak_rss_kb(['diff', a, b])
                    print(f'  peak RSS ours {ours_kb} kB, GNU diff {gnu_kb} kB ({ours_kb / gnu_kb:.2f}×)')
                    if align_kb:
                        print(f'  peak RSS align_versions via bridge {align_kb} kB '
                              f'({align_kb / gnu_kb:.2f}× GNU diff)')
        finally:
            os.remove(npm_script)


if __name__ == '__main__':
    sys.exit(main())
