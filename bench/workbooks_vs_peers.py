#!/usr/bin/python3
"""Reads a 100,000-row × 10-column .xlsx with the core and with python3-openpyxl in read-only
mode and prints the ratio, and the core's peak memory against the workbook's unzipped XML.

File (generated into a temporary folder by openpyxl's write-only mode): one sheet, a header row
and 100,000 rows of numbers, repeated and unique strings and fractions.
Peer: `openpyxl.load_workbook(path, read_only=True)` and every cell value of every row, in a
child process. Ours: quillo-bridge `read_version` (sheets of typed cells, the JSON reply received
in full), in a child process. Wall time is the best of the rounds; peak memory is the child's
maximum resident size. Ratio = peer time ÷ ours, so above 1 means ours is faster. Only figures
within one run mean anything: the machine is shared. Usage:
  bench/workbooks_vs_peers.py <build dir> [--rounds N] [--rows 100000] [--keep DIR]
"""
import argparse, json, os, resource, shutil, subprocess, sys, tempfile, time, zipfile

PEER = r'''
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1], read_only=True)
n = 0
for ws in wb.worksheets:
    for row in ws.iter_rows(values_only=True):
        n += sum(1 for v in row if v is not None)
print(n)
'''


def generate(path, rows):
    import openpyxl
    wb = openpyxl.Workbook(write_only=True)
    ws = wb.create_sheet('Data')
    ws.append([f'col{c}' for c in range(10)])
    for r in range(rows):
        ws.append([r, f'name{r}', r * 1.5, f'x{r % 97}', r % 7, 'text value', r / 3, f'k{r}', 42, 'z'])
    wb.save(path)


def timed(cmd, stdin=None):
    """Wall seconds and peak resident MiB of one child run; its stdout."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    start = time.perf_counter()
    out = subprocess.run(cmd, input=stdin, capture_output=True, check=True).stdout
    wall = time.perf_counter() - start
    peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    return wall, max(peak, before) / 1024, out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('build')
    parser.add_argument('--rounds', type=int, default=3)
    parser.add_argument('--rows', type=int, default=100000)
    parser.add_argument('--keep')
    args = parser.parse_args()
    bridge = os.path.join(args.build, 'bin', 'quillo-bridge')
    folder = args.keep or tempfile.mkdtemp()
    try:
        path = os.path.join(folder, 'big.xlsx')
        if not os.path.exists(path):
            generate(path, args.rows)
        with zipfile.ZipFile(path) as z:
            xml_mib = sum(i.file_size for i in z.infolist() if i.filename.endswith('.xml')) / 2**20
        request = (json.dumps({'id': 1, 'cmd': 'read_version', 'args': {'path': path}}) + '\n').encode()
        # Peak memory is per child, so each side is measured in its own first round.
        ours = [timed([bridge], request) for _ in range(args.rounds)]
        answer = json.loads(ours[0][2])
        if 'ok' not in answer:
            sys.exit('read_version failed: ' + answer.get('error', '?'))
        cells = sum(len(r['cells']) for s in answer['ok']['sheets'] for r in s['rows'])
        peer = [timed(['/usr/bin/python3', '-c', PEER, path]) for _ in range(args.rounds)]
        best_ours = min(w for w, _, _ in ours)
        best_peer = min(w for w, _, _ in peer)
        print(f'file: {os.path.getsize(path) / 2**20:.1f} MiB, unzipped XML {xml_mib:.1f} MiB, {cells} cells')
        print(f'ours read_version: {best_ours * 1000:.0f} ms, peak {ours[0][1]:.0f} MiB')
        print(f'peer openpyxl read-only: {best_peer * 1000:.0f} ms ({int(peer[0][2])} values)')
        print(f'ratio peer/ours: {best_peer / best_ours:.2f}')
        print(f'peak memory ÷ unzipped XML: {ours[0][1] / xml_mib:.2f}')
    finally:
        if not args.keep:
            shutil.rmtree(folder)


if __name__ == '__main__':
    main()
