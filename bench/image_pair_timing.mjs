// Time from a dropped pair of large photos to the curtain drawn on screen, and of the first
// switch to the pixel view, in headless Chromium against quillo-bridge. Each run starts a fresh
// bridge and page, so every drop is a first drop. Several bridges may be given (an older build
// beside a newer one, say); they are run in turns, so a load on the machine falls on all alike.
//   node bench/image_pair_timing.mjs [--runs N] [--size WxH] <quillo-bridge>...
// The pair is made with ImageMagick: a noisy gradient (a photo compresses about as badly) saved
// as JPEG at quality 90, and the same picture with a block painted over it.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchChromium, startBridge } from '../tests/e2e/harness.mjs';

const args = process.argv.slice(2);
let runs = 3;
let size = '6000x4000';
const bridges = [];
while (args.length > 0) {
  const arg = args.shift();
  if (arg === '--runs') runs = Number(args.shift());
  else if (arg === '--size') size = args.shift();
  else bridges.push(arg);
}
if (bridges.length === 0 || !(runs > 0) || !/^\d+x\d+$/.test(size)) {
  console.error('usage: node bench/image_pair_timing.mjs [--runs N] [--size WxH] <quillo-bridge>...');
  process.exit(2);
}

const work = mkdtempSync(join(tmpdir(), 'quillo-image-bench-'));
const before = join(work, 'before.jpg');
const after = join(work, 'after.jpg');
const [w, h] = size.split('x').map(Number);
execFileSync('convert', [
  '-size', size, 'gradient:#3060a0-#e0c070',
  '-seed', '7', '-attenuate', '0.4', '+noise', 'Gaussian',
  '-quality', '90', before,
]);
execFileSync('convert', [
  before, '-fill', '#c03020',
  '-draw', `rectangle ${w / 4},${h / 4} ${w / 2},${h / 2}`,
  '-quality', '90', after,
]);
console.log(`pair: ${size}, ${statSync(before).size} and ${statSync(after).size} bytes`);

// Both curtain pictures loaded and decoded, then two frames so that they have been painted.
const curtainDrawn = () =>
  Promise.all(
    [...document.querySelectorAll('.quillo-curtain img')].map((img) =>
      img.complete && img.naturalWidth > 0 ? img.decode() : Promise.reject(new Error('not loaded')),
    ),
  ).then(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true)))));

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
      [before, after],
    );
    await page.waitForFunction(
      () => {
        const imgs = [...document.querySelectorAll('.quillo-curtain img')];
        return imgs.length === 2 && imgs.every((img) => img.complete && img.naturalWidth > 0);
      },
      null,
      { timeout: 60000, polling: 10 },
    );
    await page.evaluate(curtainDrawn);
    const curtain = Date.now() - dropped;
    // The statistics of the pair (made without the difference picture) before the switch.
    await page.waitForFunction(() => /%$/.test(document.querySelector('[data-testid="image-share"]')?.textContent ?? ''), null, {
      timeout: 60000,
      polling: 10,
    });
    const switched = Date.now();
    await page.getByRole('radiogroup', { name: '图片视图' }).getByRole('radio', { name: '像素差异' }).click();
    await page.waitForFunction(
      () => {
        const img = document.querySelector('.quillo-pixel-diff');
        return img?.complete && img.naturalWidth > 0 && getComputedStyle(img).visibility === 'visible';
      },
      null,
      { timeout: 60000, polling: 10 },
    );
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    return { curtain, pixel: Date.now() - switched };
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
      console.log(`${bridge} run ${run + 1}: drop → curtain ${timing.curtain} ms, first pixel view ${timing.pixel} ms`);
    }
  }
} finally {
  rmSync(work, { recursive: true, force: true });
}
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
for (const [bridge, timings] of results) {
  console.log(
    `${bridge}: median drop → curtain ${median(timings.map((t) => t.curtain))} ms, ` +
      `first pixel view ${median(timings.map((t) => t.pixel))} ms over ${timings.length} runs`,
  );
}
