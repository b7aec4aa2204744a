#!/usr/bin/python3
"""Reads a 100,000-row × 10-column .xlsx with the core and with python3-openpyxl in read-only
mode and prints the ratio, and the core's peak memory against the workbook's unzipped XML.
Then compares two keyed CSV tables of the same shape with the core and with the npm package
daff (installed for the benchmarks only: `npm install --prefix bench`) and prints that ratio.

File (generated into a temporary folder by openpyxl's write-only mode): one sheet, a header row
and 100,000 rows of numbers, repeated and unique strings and fractions.
Peer: `openpyxl.load_workbook(path, read_only=True)` and every cell value of every row, in a
child process. Ours: quillo-bridge `read_version` (the sheets of typed cells held in the core,
as the app holds them, the record listing their names and sizes received), in a child process. Wall time is the best of the rounds; peak memory is the child's
maximum resident size. Ratio = peer time ÷ ours, so above 1 means ours is faster. Only figures
within one run mean anything: the machine is shared. 
Comparison (two CSV files; the right one has every 1000th row's price changed, every 5000th row
removed and one row added): ours is quillo-bridge reading both files (read_version) and
comparing them as the grid view asks (workbook_comparison: the core keeps the comparison of the
sheets it holds and answers each sheet pair without its rows), in one child; the peer is node reading both files, parsing them (daff.Csv), comparing
them (compareTables + align) and writing the highlighted difference (TableDiff.hilite), in one
child. Ratio = peer time ÷ ours; the children's CPU
seconds are printed beside (a loaded machine stretches wall time). Usage:
  bench/workbooks_vs_peers.py <build dir> [--rounds N] [--rows 100000] [--keep DIR]
"""
import argparse, json, os, re, resource, shutil, subprocess, sys, tempfile, time, zipfile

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


DAFF = r'''
const fs = require('fs');
const daff = require(process.argv[1] + '/node_modules/daff');
const table = (path) => new daff.Csv().makeTable(fs.readFileSync(path, 'utf8'));
const left = table(process.argv[2]);
const right = table(process.argv[3]);
const flags = new daff.CompareFlags();
flags.ordered = false;
const alignment = daff.compareTables(left, right, flags).align();
const out = new daff.TableView([]);
new daff.TableDiff(alignment, flags).hilite(out);
console.log(out.height);
'''


def write_csvs(folder, rows):
    """The left and right CSV tables of the comparison."""
    paths = []
    for right in (False, True):
        lines = ['id,name,price,group,n,note,ratio,code,const,z']
        for r in range(rows):
            if right and r % 5000 == 4999:
                continue
            price = r * 1.5 + (1 if right and r % 1000 == 0 else 0)
            lines.append(f'{r},name{r},{price},x{r % 97},{r % 7},text value,{r / 3},k{r},42,z')
        if right:
            lines.append(f'{10**9},new,1,x,0,added,0,k,42,z')
        path = os.path.join(folder, 'right.csv' if right else 'left.csv')
        with open(path, 'w') as f:
            f.write('\n'.join(lines) + '\n')
        paths.append(path)
    return paths


def compare_tables(bridge, folder, rows, rounds):
    daff_dir = os.path.dirname(os.path.abspath(__file__))
    if not os.path.isdir(os.path.join(daff_dir, 'node_modules', 'daff')):
        print('comparison: skipped, daff is missing (npm install --prefix bench)')
        return
    left, right = write_csvs(folder, rows)
    calls = [{'id': 1, 'cmd': 'read_version', 'args': {'path': left, 'sheetSizes': True}},
             {'id': 2, 'cmd': 'read_version', 'args': {'path': right, 'sheetSizes': True}}]
    # The compare call names the versions the first two calls answer: fed line by line.
    def ours_once():
        start = time.perf_counter()
        cpu = children_cpu()
        child = subprocess.Popen([bridge], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        ids = []
        for call in calls:
            child.stdin.write((json.dumps(call) + '\n').encode())
            child.stdin.flush()
            # Only the id is needed here: the record's first field (the rest is the sheets).
            line = child.stdout.readline()
            found = re.match(rb'\{"id":\d+,"ok":\{"id":"([^"]+)"', line)
            if not found:
                sys.exit('read_version failed: ' + line[:300].decode(errors='replace'))
            ids.append(found.group(1).decode())
        compare = {'id': 3, 'cmd': 'workbook_comparison', 'args': {
            'leftSheets': {'id': ids[0], 'heldSheets': True},
            'rightSheets': {'id': ids[1], 'heldSheets': True},
            'byAddress': False}}
        child.stdin.write((json.dumps(compare) + '\n').encode())
        child.stdin.flush()
        answer = json.loads(child.stdout.readline())
        child.stdin.close()
        child.wait()
        if 'ok' not in answer:
            sys.exit('workbook_comparison failed: ' + answer.get('error', '?'))
        return (time.perf_counter() - start, children_cpu() - cpu,
                len(answer['ok']['sheets'][0]['changes']))
    ours = [ours_once() for _ in range(rounds)]
    peer = []
    for _ in range(rounds):
        cpu = children_cpu()
        wall, _, out = timed(['node', '-e', DAFF, daff_dir, left, right])
        peer.append((wall, children_cpu() - cpu, out))
    best_ours = min(w for w, _, _ in ours)
    best_peer = min(w for w, _, _ in peer)
    ours_cpu = min(c for _, c, _ in ours)
    peer_cpu = min(c for _, c, _ in peer)
    print(f'comparison: two CSV tables of {rows} rows × 10 columns')
    print(f'ours read_version ×2 + workbook_comparison: {best_ours * 1000:.0f} ms, '
          f'CPU {ours_cpu * 1000:.0f} ms ({ours[0][2]} cell changes)')
    print(f'peer daff parse + compare + hilite: {best_peer * 1000:.0f} ms, '
          f'CPU {peer_cpu * 1000:.0f} ms ({int(peer[0][2])} diff rows)')
    print(f'ratio peer/ours: {best_peer / best_ours:.2f} (CPU {peer_cpu / ours_cpu:.2f})')


def children_cpu():
    """User + system CPU seconds of the children waited for so far."""
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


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
        # As the app asks: the sheets stay in the core, the record lists their sizes.
        request = (json.dumps({'id': 1, 'cmd': 'read_version',
                               'args': {'path': path, 'sheetSizes': True}}) + '\n').encode()
        # Peak memory is per child, so each side is measured in its own first round.
        cpu = children_cpu()
        ours = [timed([bridge], request) for _ in range(args.rounds)]
        ours_cpu = (children_cpu() - cpu) / args.rounds
        answer = json.loads(ours[0][2])
        if 'ok' not in answer:
            sys.exit('read_version failed: ' + answer.get('error', '?'))
        # A record lists each sheet's size; one from an older build carries the cells instead.
        cells = sum(s['cellCount'] if 'cellCount' in s else sum(len(r['cells']) for r in s['rows'])
                    for s in answer['ok']['sheets'])
        cpu = children_cpu()
        peer = [timed(['/usr/bin/python3', '-c', PEER, path]) for _ in range(args.rounds)]
        peer_cpu = (children_cpu() - cpu) / args.rounds
        best_ours = min(w for w, _, _ in ours)
        best_peer = min(w for w, _, _ in peer)
        print(f'file: {os.path.getsize(path) / 2**20:.1f} MiB, unzipped XML {xml_mib:.1f} MiB, {cells} cells')
        print(f'ours read_version: {best_ours * 1000:.0f} ms, CPU {ours_cpu * 1000:.0f} ms a round, '
              f'peak {ours[0][1]:.0f} MiB')
        print(f'peer openpyxl read-only: {best_peer * 1000:.0f} ms, CPU {peer_cpu * 1000:.0f} ms a round '
              f'({int(peer[0][2])} values)')
        print(f'ratio peer/ours: {best_peer / best_ours:.2f} (CPU {peer_cpu / ours_cpu:.2f})')
        print(f'peak memory ÷ unzipped XML: {ours[0][1] / xml_mib:.2f}')
        compare_tables(bridge, folder, args.rows, args.rounds)
    finally:
        if not args.keep:
            shutil.rmtree(folder)


if __name__ == '__main__':
    main()
