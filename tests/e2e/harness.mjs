// Shared start-up for the end-to-end tests: quillo-bridge's loopback server and Debian's
// Chromium, headless, with background networking off (this machine has no outside network).
import { spawn } from 'node:child_process';
import { existsSync, statSync } from 'node:fs';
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
    ],
  });
}

// Opens a new page of the UI from `owner` (a browser or a context), drops `paths` on the home
// screen as the host would, and resolves once the comparison is shown, with the page's errors
// collected as they come.
export async function openComparison(owner, url, paths) {
  const page = await owner.newPage({ viewport: { width: 1320, height: 800 } });
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.goto(url);
  await page.getByRole('heading', { name: '放入版本开始比较' }).waitFor({ timeout: 15000 });
  await page.evaluate(
    (paths) =>
      window.__quilloHostEvent('quillo://drag-drop', { paths, position: { x: 5, y: 200 }, scaleFactor: 1 }),
    paths,
  );
  await page.locator('[data-screen="compare"]').waitFor({ timeout: 10000 });
  return { page, errors };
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
