// Time from a dropped pair of keyed workbooks to the grid drawn on screen, in headless Chromium
// against quillo-bridge: first the versions read (the compare screen shows), then the grid's
// first paint after that (the sheets compared, the answer received, the first page drawn). Each
// run starts a fresh bridge and page. Several bridges may be given; they are run in turns, so a
// load on the machine falls on all alike.
//   node bench/workbook_grid_timing.mjs [--runs N] [--rows N] <quillo-bridge>...
// The pair is written by openpyxl (Debian's python3-openpyxl): one sheet headed id and nine
// more columns of numbers and texts; the right side has every 1000th row's price changed,
// every 5000th row removed and a row added at the end, so rows pair by the id column.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchChromium, startBridge } from '../tests/e2e/harness.mjs';

const args = process.argv.slice(2);
let runs = 3;
let rows = 100000;
const bridges = [];
while (args.length > 0) {
  const arg = args.shift();
  if (arg === '--runs') runs = Number(args.shift());
  else if (arg === '--rows') rows = Number(args.shift());
  else bridges.push(arg);
}
if (bridges.length === 0 || !(runs > 0) || !(rows > 0)) {
  console.error('usage: node bench/workbook_grid_timing.mjs [--runs N] [--rows N] <quillo-bridge>...');
  process.exit(2);
}

const MAKE = `
import sys, openpyxl
def book(path, right):
    wb = openpyxl.Workbook(write_only=True)
    ws = wb.create_sheet('Data')
    ws.append(['id', 'name', 'price', 'group', 'n', 'note', 'ratio', 'code', 'const', 'z'])
    for r in range(int(sys.argv[2])):
        if right and r % 5000 == 4999:
            continue
        price = r * 1.5 + (1 if right and r % 1000 == 0 else 0)
        ws.append([r, f'name{r}', price, f'x{r % 97}', r % 7, 'text value', r / 3, f'k{r}', 42, 'z'])
    if right:
        ws.append([10**9, 'new', 1, 'x', 0, 'added', 0, 'k', 42, 'z'])
    wb.save(path)
book(sys.argv[1] + '/left.xlsx', False)
book(sys.argv[1] + '/right.xlsx', True)
`;
const work = mkdtempSync(join(tmpdir(), 'quillo-grid-bench-'));
const left = join(work, 'left.xlsx');
const right = join(work, 'right.xlsx');
execFileSync('/usr/bin/python3', ['-c', MAKE, work, String(rows)]);
console.log(`pair: ${rows} rows × 10 columns, ${statSync(left).size} and ${statSync(right).size} bytes`);

const twoFrames = () =>
  new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true))));

async function timeOnce(bridgePath) {
  const { child, url } = await startBridge(bridgePath);
  const browser = await launchChromium();
  try {
    const page = await browser.newPage({ viewport: { width: 1320, height: 800 } });
    await page.goto(url);
    await page.getByRole('heading', { name: '放入版本开始比较' }).waitFor({ timeout: 15000 });
    const dropped = Date.now();
    await page.evaluate(
      (paths) =>
        window.__quilloHostEvent('quillo://drag-drop', { paths, position: { x: 5, y: 200 }, scaleFactor: 1 }),
      [left, right],
    );
    await page.locator('[data-screen="compare"]').waitFor({ timeout: 120000 });
    const read = Date.now();
    await page.waitForFunction(() => document.querySelectorAll('.quillo-grid tbody tr').length > 0, null, {
      timeout: 120000,
      polling: 10,
    });
    await page.evaluate(twoFrames);
    return { read: read - dropped, grid: Date.now() - read };
  } finally {
    await browser.close();
    child.kill();
  }
}

const results = new Map(bridges.map((b) => [b, []]));
try {
  for (let run = 0; run < runs; ++run) {
    for (const bridge of bridges) {
      const timing = await timeOnce(bridge);
      results.get(bridge).push(timing);
      console.log(
        `${bridge} run ${run + 1}: drop → versions read ${timing.read} ms, then → grid drawn ${timing.grid} ms`,
      );
    }
  }
} finally {
  rmSync(work, { recursive: true, force: true });
}
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
for (const [bridge, timings] of results) {
  console.log(
    `${bridge}: median drop → versions read ${median(timings.map((t) => t.read))} ms, ` +
      `versions read → grid drawn ${median(timings.map((t) => t.grid))} ms over ${timings.length} runs`,
  );
}
