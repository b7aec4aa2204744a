// Shared frame of the end-to-end tests: quillo-bridge's loopback server and Debian's Chromium,
// headless, with background networking off (this machine has no outside network), started and
// stopped around each runner's body; pages of the UI, host drops, and named scenarios.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

// Starts `quillo-bridge --http` and resolves with the child and the first line it prints: the
// UI's address with the run token.
export function startBridge(bridgePath) {
  const child = spawn(bridgePath, ['--http'], { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    let buffered = '';
    child.stdout.on('data', (chunk) => {
      buffered += chunk;
      const newline = buffered.indexOf('\n');
      if (newline >= 0) resolve({ child, url: buffered.slice(0, newline).trim() });
    });
    child.on('exit', (code) => reject(new Error(`quillo-bridge exited with ${code}`)));
  });
}

export function launchChromium() {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      // Pages of one site share a renderer process, as the app's windows share one web process:
      // each process keeps its own copy of localStorage and sees another's writes only later.
      '--process-per-site',
    ],
  });
}

// The frame of a runner called as `node <runner>.mjs <quillo-bridge> <artifact dir>`: makes the
// artifact folder, starts the bridge and Chromium, and answers what the body needs. `run(body,
// passed)` runs the body once; whatever happens it then closes the browser, stops the bridge and
// removes the work folders, and exits 1 after printing the failure, or 0 after printing `passed`.
export async function startE2e() {
  const [bridgePath, artifactDir] = process.argv.slice(2);
  mkdirSync(artifactDir, { recursive: true });
  const cleanups = [];
  const { child, url } = await startBridge(bridgePath);
  cleanups.push(() => child.kill());
  let browser;
  try {
    browser = await launchChromium();
  } catch (error) {
    child.kill();
    throw error;
  }
  return {
    bridgePath,
    artifactDir,
    url,
    token: new URL(url).searchParams.get('token'),
    browser,
    // A fresh folder under the system's temporary folder, removed when the run ends.
    workFolder(name) {
      const dir = mkdtempSync(join(tmpdir(), `quillo-${name}-`));
      cleanups.push(() => rmSync(dir, { recursive: true, force: true }));
      return dir;
    },
    // Something else to stop when the run ends (a helper server).
    onFinish(cleanup) {
      cleanups.push(cleanup);
    },
    async run(body, passed) {
      let failed = false;
      try {
        await body();
      } catch (error) {
        failed = true;
        console.error(error);
      } finally {
        await browser.close();
        for (const cleanup of cleanups) cleanup();
      }
      if (failed) process.exit(1);
      console.log(passed);
      process.exit(0);
    },
  };
}

// Opens a new page of the UI from `owner` (a browser or a context) and resolves once the home
// screen is shown, with the page's errors collected as they come.
export async function openHome(owner, url, viewport = { width: 1320, height: 800 }) {
  const page = await owner.newPage({ viewport });
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.goto(url);
  await page.getByRole('heading', { name: '放入版本开始比较' }).waitFor({ timeout: 15000 });
  return { page, errors };
}

// Drops `paths` on the page at `point` (page pixels) as the desktop host delivers a drop.
export async function hostDrop(page, paths, point = { x: 5, y: 200 }) {
  await page.evaluate(
    ({ paths, point }) => window.__quilloHostEvent('quillo://drag-drop', { paths, position: point, scaleFactor: 1 }),
    { paths, point },
  );
}

// Opens a new page of the UI from `owner`, drops `paths` on the home screen, and resolves once
// the comparison is shown.
export async function openComparison(owner, url, paths) {
  const { page, errors } = await openHome(owner, url);
  await hostDrop(page, paths);
  await page.locator('[data-screen="compare"]').waitFor({ timeout: 10000 });
  return { page, errors };
}

// Runs the named scenarios in order. A failing one is reported (`onFailure(index)` may leave
// screenshots) and the rest still run; at the end, any failure fails the whole.
export async function runScenarios(scenarios, onFailure = async () => {}) {
  const failed = [];
  for (const [index, [name, run]] of Object.entries(scenarios).entries()) {
    try {
      await run();
      console.log(`ok - ${name}`);
    } catch (error) {
      failed.push(name);
      console.error(`not ok - ${name}`);
      console.error(error);
      await onFailure(index);
    }
  }
  if (failed.length > 0) throw new Error(`scenarios failed: ${failed.join('; ')}`);
}

// Scenarios that each get a fresh page from `open()` ({page, errors}) and must leave no page
// errors; a failing one leaves a screenshot at `failureShot(index)`.
export function runPageScenarios(scenarios, open, failureShot) {
  const onPages = Object.entries(scenarios).map(([name, run], index) => [
    name,
    async () => {
      const { page, errors } = await open();
      try {
        await run(page);
        assert.deepEqual(errors, []);
      } catch (error) {
        await page.screenshot({ path: failureShot(index) });
        throw error;
      } finally {
        await page.close();
      }
    },
  ]);
  return runScenarios(Object.fromEntries(onPages));
}

// The folder of real-world documents that is not part of the repository, named by $QUILLO_CORPUS
// (the tests never look outside the repository on their own). Without one the test ends as skipped (exit 77, which
// CTest reports as skipped) with the reason; a QUILLO_CORPUS that names no folder is an error.
export const SKIPPED = 77;
export function corpusOrSkip() {
  const chosen = process.env.QUILLO_CORPUS;
  if (chosen) {
    if (!existsSync(chosen) || !statSync(chosen).isDirectory()) throw new Error(`QUILLO_CORPUS is not a folder: ${chosen}`);
    return chosen;
  }
  console.log('skipped: no corpus folder (set QUILLO_CORPUS to one)');
  process.exit(SKIPPED);
}

// The pane of one side of the rendered original view.
export const originalPane = (side) => `.quillo-orig-pane[data-side="${side}"]`;

// Waits until both sides of the rendered original view are drawn and measured (marks laid out
// over both frames).
export async function originalsDrawn(page, leftName, rightName) {
  for (const [side, name] of [
    ['before', leftName],
    ['after', rightName],
  ])
    await page.waitForFunction(
      ({ sel, title }) => {
        const frame = document.querySelector(`${sel} iframe`);
        return (
          frame?.title === title &&
          frame.contentDocument?.querySelector('section.docx') &&
          document.querySelector(`${sel} .quillo-marks`)
        );
      },
      { sel: originalPane(side), title: `${name} 排版预览` },
      { timeout: 15000 },
    );
}
