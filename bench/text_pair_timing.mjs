// Where the time of a big text pair goes in the page: a drop of two generated Markdown files
// (the pair of viewer_vs_peers.sh) in headless Chromium against quillo-bridge, until the first
// diff rows are drawn and painted. Prints the drop → drawn time, each core call (wall time as the
// page saw it and the answer's size) and the page's main-thread time by kind (script, layout,
// style). Each run starts a fresh bridge and page, so every drop is a first drop. Several bridges
// may be given (an older build beside a newer one); they run in turns, so a load on the machine
// falls on all alike.
// With --profile, the page's JavaScript is sampled too and the functions that took most of it
// (self time) are listed. With --timeline every core call is listed with its start after the drop
// and its wall time, and the moments the rows and the review counts appeared. With --ui DIR the page's own files are taken from DIR instead of the
// bridge (an unminified build, `vite build --minify false --outDir DIR`, names the functions).
//   node bench/text_pair_timing.mjs [--runs N] [--lines N] [--profile] [--timeline] [--ui DIR] <quillo-bridge>...
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchChromium, startBridge } from '../tests/e2e/harness.mjs';

const args = process.argv.slice(2);
let runs = 3;
let lines = 100000;
let profile = false;
let timeline = false;
let uiDir = null;
const bridges = [];
while (args.length > 0) {
  const arg = args.shift();
  if (arg === '--runs') runs = Number(args.shift());
  else if (arg === '--lines') lines = Number(args.shift());
  else if (arg === '--profile') profile = true;
  else if (arg === '--timeline') timeline = true;
  else if (arg === '--ui') uiDir = args.shift();
  else bridges.push(arg);
}
if (bridges.length === 0 || !(runs > 0) || !(lines > 0)) {
  console.error(
    'usage: node bench/text_pair_timing.mjs [--runs N] [--lines N] [--profile] [--timeline] [--ui DIR] <quillo-bridge>...',
  );
  process.exit(2);
}

const here = dirname(fileURLToPath(import.meta.url));
const work = mkdtempSync(join(tmpdir(), 'quillo-text-bench-'));
const left = join(work, 'big-left.md');
const right = join(work, 'big-right.md');
execFileSync('python3', [
  '-c',
  `
import random, sys
sys.path.insert(0, sys.argv[1])
from engine_vs_peers import scattered
old, new = scattered(int(sys.argv[2]), random.Random(7))
def md(rows):
    return '\\n'.join(('# ' + r) if i % 200 == 0 else r for i, r in enumerate(rows)) + '\\n'
open(sys.argv[3], 'w').write(md(old))
open(sys.argv[4], 'w').write(md(new))
`,
  here,
  String(lines),
  left,
  right,
]);

async function timeOnce(bridgePath) {
  const { child, url } = await startBridge(bridgePath);
  const browser = await launchChromium();
  try {
    const page = await browser.newPage({ viewport: { width: 1320, height: 800 } });
    if (uiDir)
      await page.route(
        (address) => !/^\/(invoke|host|image|render)\//.test(address.pathname),
        (route) => {
          const path = new URL(route.request().url()).pathname;
          const file = join(uiDir, path === '/' ? 'index.html' : path);
          return existsSync(file) ? route.fulfill({ path: file }) : route.continue();
        },
      );
    await page.goto(url);
    await page.getByRole('heading', { name: '放入版本开始比较' }).waitFor({ timeout: 15000 });
    const client = await page.context().newCDPSession(page);
    await client.send('Performance.enable');
    // Wall time of the main thread's tasks by kind, then the CPU time of the main thread and of
    // the whole page process (on a loaded machine the steadier figures).
    const KINDS = [
      'TaskDuration',
      'ScriptDuration',
      'LayoutDuration',
      'RecalcStyleDuration',
      'ThreadTime',
      'ProcessTime',
    ];
    const metrics = async () => {
      const all = (await client.send('Performance.getMetrics')).metrics;
      return Object.fromEntries(KINDS.map((k) => [k, all.find((m) => m.name === k)?.value ?? 0]));
    };
    if (profile) {
      await client.send('Profiler.enable');
      await client.send('Profiler.setSamplingInterval', { interval: 200 });
      await client.send('Profiler.start');
    }
    const before = await metrics();
    await page.evaluate(() => performance.clearResourceTimings());
    const dropped = await page.evaluate(() => {
      const at = performance.now();
      return at;
    });
    await page.evaluate(
      (paths) =>
        window.__quilloHostEvent('quillo://drag-drop', {
          paths,
          position: { x: 5, y: 200 },
          scaleFactor: 1,
        }),
      [left, right],
    );
    await page.waitForFunction(() => document.querySelector('.quillo-sbs-row .quillo-text') !== null, null, {
      timeout: 120000,
      polling: 'raf',
    });
    const drawn = await page.evaluate(
      () =>
        new Promise((done) =>
          requestAnimationFrame(() => requestAnimationFrame(() => done(performance.now()))),
        ),
    );
    // The sidebar's review counts are the last part of the first complete picture.
    await page.waitForFunction(() => document.querySelector('.quillo-review-judged') !== null, null, {
      timeout: 120000,
      polling: 'raf',
    });
    const counted = await page.evaluate(() => performance.now());
    const after = await metrics();
    const [taskMs, scriptMs, layoutMs, styleMs, threadCpuMs, processCpuMs] = KINDS.map((k) =>
      Math.round((after[k] - before[k]) * 1000),
    );
    const hot = profile ? selfTimes((await client.send('Profiler.stop')).profile) : [];
    const calls = await page.evaluate(
      (since) =>
        performance
          .getEntriesByType('resource')
          .filter((e) => e.name.includes('/invoke/') && e.startTime >= since)
          .map((e) => ({
            name: new URL(e.name).pathname.replace('/invoke/', ''),
            at: Math.round(e.startTime - since),
            ms: Math.round(e.duration),
            kb: Math.round(e.encodedBodySize / 1024),
          })),
      dropped,
    );
    // Marks the page set on its way (performance.mark), when a build carries any.
    const marks = await page.evaluate(
      (since) =>
        performance
          .getEntriesByType('mark')
          .filter((e) => e.startTime >= since)
          .map((e) => ({ name: e.name, at: Math.round(e.startTime - since) })),
      dropped,
    );
    return {
      marks,
      total: Math.round(drawn - dropped),
      counted: Math.round(counted - dropped),
      taskMs,
      scriptMs,
      layoutMs,
      styleMs,
      threadCpuMs,
      processCpuMs,
      calls,
      hot,
    };
  } finally {
    await browser.close();
    child.kill();
  }
}

// The functions with the most self time in a sampled profile, in ms.
function selfTimes({ nodes, samples, timeDeltas }) {
  const byId = new Map(nodes.map((n) => [n.id, n]));
  const ms = new Map();
  samples.forEach((id, i) => {
    const { functionName, url, lineNumber } = byId.get(id).callFrame;
    const name = `${functionName || '(anonymous)'} ${url.split('/').pop()}:${lineNumber + 1}`;
    ms.set(name, (ms.get(name) ?? 0) + (timeDeltas[i] ?? 0) / 1000);
  });
  return [...ms].sort((a, b) => b[1] - a[1]).slice(0, 15);
}

const results = new Map(bridges.map((b) => [b, []]));
try {
  for (let run = 0; run < runs; ++run) {
    for (const bridge of bridges) {
      const t = await timeOnce(bridge);
      results.get(bridge).push(t);
      const big = t.calls.filter((c) => c.ms >= 20 || c.kb >= 64);
      console.log(
        `${bridge} run ${run + 1}: drop → rows drawn ${t.total} ms, page main-thread tasks ${t.taskMs} ms ` +
          `(script ${t.scriptMs}, layout ${t.layoutMs}, style ${t.styleMs}), main-thread CPU ${t.threadCpuMs} ms, ` +
          `page process CPU ${t.processCpuMs} ms; ` +
          big.map((c) => `${c.name} ${c.ms} ms ${c.kb} KB`).join(', '),
      );
      if (timeline) {
        const events = [
          ...t.calls.map((c) => ({ at: c.at, text: `+${c.ms} ms  ${c.name} ${c.kb} KB` })),
          ...t.marks.map((m) => ({ at: m.at, text: `mark ${m.name}` })),
        ].sort((a, b) => a.at - b.at);
        for (const e of events) console.log(`    ${String(e.at).padStart(6)} ms  ${e.text}`);
        console.log(`    ${String(t.total).padStart(6)} ms  rows drawn`);
        console.log(`    ${String(t.counted).padStart(6)} ms  review counts shown`);
      }
      for (const [name, ms] of t.hot) console.log(`    ${ms.toFixed(0).padStart(6)} ms  ${name}`);
    }
  }
} finally {
  rmSync(work, { recursive: true, force: true });
}
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
for (const [bridge, timings] of results) {
  console.log(
    `${bridge}: median drop → rows drawn ${median(timings.map((t) => t.total))} ms, ` +
      `page tasks ${median(timings.map((t) => t.taskMs))} ms, main-thread CPU ` +
      `${median(timings.map((t) => t.threadCpuMs))} ms over ${timings.length} runs`,
  );
}
