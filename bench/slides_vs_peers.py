#!/usr/bin/python3
"""Reads a generated 200-slide deck with pictures beside the standard tools doing the same
work, and prints the ratios.

Deck (scripts/fixtures/make_deck.py, fixed seed): 200 slides of text, tables, groups and
SmartArt, each with a picture of random bytes stored as is (a quarter reuse an earlier one).
Peer: `unzip -p` of every part but the pictures to /dev/null plus `unzip -p` of the pictures
into `sha256sum` — every part inflated once and the picture bytes hashed once, the least the
reading must do. Ours: readers_bench's `slides` mode (the file read and readSlides, in process)
and `read_version` through quillo-bridge (the JSON reply received in full).
Wall time is the best of the rounds; user and system CPU time of the round that used least
are shown beside it (steadier on a loaded machine). Ratios are ours ÷ the peer's time, so
below 1 means ours is faster. Usage:
  bench/slides_vs_peers.py <build dir> [--rounds N] [--slides 200] [--picture-kb 300] [--keep DIR]
"""
import argparse, os, shutil, subprocess, sys, tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
# The readers' benchmark beside this one lends its timing helpers: run_best, timed, in_process,
# bridge_read (it runs nothing when imported).
sys.path.insert(0, HERE)
import readers_vs_peers as readers  # noqa: E402


def peer(path):
    script = ('unzip -p "$1" -x "ppt/media/*" > /dev/null && '
              'unzip -p "$1" "ppt/media/*" | sha256sum > /dev/null')

    def once():
        ms, _ = readers.timed(['sh', '-c', script, 'sh', path])
        return None if ms is None else (ms, 0, None)
    return once


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('build')
    parser.add_argument('--rounds', type=int, default=5)
    parser.add_argument('--slides', type=int, default=200)
    parser.add_argument('--picture-kb', type=int, default=300)
    parser.add_argument('--keep')
    args = parser.parse_args()
    work = args.keep or tempfile.mkdtemp(prefix='quillo-slides-bench-')
    os.makedirs(work, exist_ok=True)
    deck = os.path.join(work, 'deck.pptx')
    subprocess.run([sys.executable, os.path.join(HERE, '../scripts/fixtures/make_deck.py'), deck,
                    '--slides', str(args.slides), '--picture-kb', str(args.picture_kb)], check=True)
    print(f'deck: {args.slides} slides, {os.path.getsize(deck) / 1e6:.1f} MB')
    rows = {
        'unzip -p + sha256sum': readers.run_best(args.rounds, peer(deck)),
        'ours: readSlides (in process)': readers.in_process(
            os.path.join(args.build, 'bin', 'readers_bench'), 'slides', deck, args.rounds),
        'ours: read_version (bridge)': readers.run_best(
            args.rounds, readers.bridge_read(os.path.join(args.build, 'bin', 'quillo-bridge'), deck)),
    }
    base = rows['unzip -p + sha256sum']
    print(f'  {"tool":32s} {"wall ms":>9s} {"user ms":>9s} {"sys ms":>8s} {"÷ peer wall":>12s} '
          f'{"÷ peer cpu":>11s}')
    for name, row in rows.items():
        if row is None:
            print(f'  {name:32s} failed')
            continue
        wall = row['wall'] / base['wall'] if base else float('nan')
        cpu = (row['user'] + row['sys']) / (base['user'] + base['sys']) if base else float('nan')
        print(f'  {name:32s} {row["wall"]:9.1f} {row["user"]:9.1f} {row["sys"]:8.1f} '
              f'{wall:12.2f} {cpu:11.2f}')
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    main()
