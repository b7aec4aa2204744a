#!/usr/bin/env python3
"""`quillo compare` against GNU diff on the same files, end to end with process start.

The pair is the 100k-line case of engine_vs_peers.py (same generator and seed: ~1 % of lines
deleted, inserted or changed). Each round runs every command once, in turn, so that load on a
shared machine falls on all of them alike; the figures are the medians of wall time and of
CPU time (user + system of the child), and the ratios are against `diff` in the same run.
With --against, the `quillo` of another build (an older tree, say) is timed in the same rounds.
The load average is printed before and after: the figures of a busy machine are its own.

  bench/cli_vs_diff.py <build dir> [--rounds N] [--case 100k] [--against <other build dir>]
"""
import argparse, os, random, resource, statistics, subprocess, sys, tempfile, time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from engine_vs_peers import CASES  # noqa: E402


def timed(command):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    status = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu, status


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('build')
    parser.add_argument('--rounds', type=int, default=7)
    parser.add_argument('--case', default='100k')
    parser.add_argument('--against', help='another build whose quillo is timed alongside')
    args = parser.parse_args()
    programs = {'quillo': os.path.join(args.build, 'bin', 'quillo')}
    if args.against:
        programs['other'] = os.path.join(args.against, 'bin', 'quillo')
    load_before = os.getloadavg()
    old, new = CASES[args.case](random.Random(42))
    with tempfile.TemporaryDirectory() as tmp:
        a, b = os.path.join(tmp, 'old.txt'), os.path.join(tmp, 'new.txt')
        for path, lines in ((a, old), (b, new)):
            with open(path, 'w', encoding='utf-8') as f:
                f.write('\n'.join(lines) + '\n')
        commands = {'diff': ['diff', a, b]}
        for label, quillo in programs.items():
            commands[f'{label} compare → .md'] = [quillo, 'compare', a, b, '--report', os.path.join(tmp, 'r.md')]
            commands[f'{label} compare → .json'] = [quillo, 'compare', a, b, '--report', os.path.join(tmp, 'r.json')]
            commands[f'{label} --version'] = [quillo, '--version']
        figures = {name: [] for name in commands}
        for _ in range(args.rounds):
            for name, command in commands.items():
                wall, cpu, status = timed(command)
                if ' compare ' in name and status != 1:
                    sys.exit(f'{name} exited {status}, expected 1 (the files differ)')
                figures[name].append((wall, cpu))
    base_wall = statistics.median(w for w, _ in figures['diff'])
    base_cpu = statistics.median(c for _, c in figures['diff'])
    print(f'{args.case} pair ({len(old)} / {len(new)} lines), median of {args.rounds} rounds')
    print('load average before: {:.2f} {:.2f} {:.2f}, after: {:.2f} {:.2f} {:.2f}'.format(
        *load_before, *os.getloadavg()))
    if args.against:
        print(f'quillo: {programs["quillo"]}; other: {programs["other"]}')
    print(f'{"command":26} {"wall ms":>9} {"cpu ms":>9} {"wall ×diff":>11} {"cpu ×diff":>10}')
    for name, runs in figures.items():
        wall = statistics.median(w for w, _ in runs)
        cpu = statistics.median(c for _, c in runs)
        print(f'{name:26} {wall * 1000:9.1f} {cpu * 1000:9.1f} {wall / base_wall:11.2f} '
              f'{cpu / max(base_cpu, 1e-9):10.2f}')


if __name__ == '__main__':
    main()
