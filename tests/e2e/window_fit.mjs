// End to end in headless Chromium against quillo-bridge: in a window at the app's minimum size
// the popups open where they fit (the report menu at the bottom of the sidebar, the options
// panel, a version menu), the page itself never scrolls, and the comparison tools never cover
// the text of the results.
//   node window_fit.mjs <quillo-bridge> <artifact dir>
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import assert from 'node:assert/strict';
import { openComparison, startE2e } from './harness.mjs';

const { url, browser, artifactDir, workFolder, run } = await startE2e();
const work = workFolder('fit');
const file = (name, lines) => {
  writeFileSync(join(work, name), lines.join('\n') + '\n');
  return join(work, name);
};
// Long enough that the panes scroll, and lines as wide as the panes (the tools sit at the right);
// every tenth line differs.
const words = 'the quick brown fox jumps over the lazy dog '.repeat(4);
const body = (tag) =>
  Array.from({ length: 200 }, (_, i) => (i % 10 === 3 ? `${i} ${tag} ${words}` : `${i} ${words}`));
const a = file('a.md', body('alpha'));
const b = file('b.md', body('beta'));
const c = file('c.md', body('gamma'));

// The app's minimum window (860 × 580) and a slightly larger one.
const WINDOWS = [
  { width: 860, height: 580 },
  { width: 1000, height: 640 },
];

// The element's box lies inside the window.
async function inside(page, locator, what) {
  const box = await locator.boundingBox();
  const view = page.viewportSize();
  assert.ok(box, `${what} is not shown`);
  assert.ok(
    box.x >= 0 && box.y >= 0 && box.x + box.width <= view.width && box.y + box.height <= view.height,
    `${what} at ${JSON.stringify(box)} leaves the ${view.width}×${view.height} window`,
  );
}

// The document never scrolls and nothing overflows it.
async function pageStill(page, when) {
  const state = await page.evaluate(() => {
    const root = document.scrollingElement;
    return {
      top: root.scrollTop,
      left: root.scrollLeft,
      overflowY: root.scrollHeight - root.clientHeight,
      overflowX: root.scrollWidth - root.clientWidth,
    };
  });
  assert.deepEqual(state, { top: 0, left: 0, overflowY: 0, overflowX: 0 }, `page scrolled ${when}`);
}

const overlap = (p, q) =>
  p.x < q.x + q.width && q.x < p.x + p.width && p.y < q.y + q.height && q.y < p.y + p.height;

await run(async () => {
  for (const size of WINDOWS) {
    const tag = `${size.width}x${size.height}`;
    const context = await browser.newContext({ viewport: size });
    const { page, errors } = await openComparison(context, url, [a, b, c]);
    await page.setViewportSize(size);
    // Three texts open the overview; the pair view has the bottom tools.
    await page.getByRole('radio', { name: '并排' }).click();
    await page.locator('.quillo-pane').first().waitFor();
    await pageStill(page, `on opening (${tag})`);

    // The report menu opens inside the window with both entries, and takes the keyboard
    // without scrolling the page.
    await page.getByRole('button', { name: '导出审阅报告' }).click();
    const menu = page.getByRole('menu', { name: '导出审阅报告' });
    await inside(page, menu, `report menu (${tag})`);
    await inside(page, menu.getByRole('menuitem', { name: 'Markdown（.md）' }), `Markdown entry (${tag})`);
    await inside(page, menu.getByRole('menuitem', { name: '独立 HTML（.html）' }), `HTML entry (${tag})`);
    assert.equal(await page.evaluate(() => document.activeElement?.textContent), 'Markdown（.md）');
    await page.keyboard.press('ArrowDown');
    assert.equal(await page.evaluate(() => document.activeElement?.textContent), '独立 HTML（.html）');
    await pageStill(page, `with the report menu open (${tag})`);
    await page.screenshot({ path: join(artifactDir, `fit-report-menu-${tag}.png`) });
    await page.keyboard.press('Escape');
    await menu.waitFor({ state: 'detached' });

    // The options panel and the version menu open inside the window too.
    await page.getByRole('button', { name: '比对选项' }).click();
    const panel = page.getByRole('dialog', { name: '比对选项' });
    await inside(page, panel, `options panel (${tag})`);
    await page.keyboard.press('Escape');
    await page.getByRole('button', { name: /^右侧版本：/ }).click();
    await inside(page, page.getByRole('menu', { name: '选择右侧版本' }), `version menu (${tag})`);
    await page.keyboard.press('Escape');
    await pageStill(page, `after the popups (${tag})`);

    // The tools cover no text: not at the top, not scrolled to the end.
    const tools = [
      page.getByRole('button', { name: /^差异内搜索/ }),
      page.getByRole('button', { name: '比对选项' }),
    ];
    for (const at of ['top', 'end']) {
      if (at === 'end')
        await page.locator('.quillo-pane').first().evaluate((e) => (e.scrollTop = e.scrollHeight));
      const texts = await page.locator('.quillo-results').evaluate((results) => {
        const area = results.getBoundingClientRect();
        const boxes = [];
        for (const el of results.querySelectorAll('.quillo-pane *')) {
          if (el.children.length > 0 || !el.textContent.trim()) continue;
          const r = el.getBoundingClientRect();
          // Only what is visible inside the results area.
          if (r.bottom <= area.top || r.top >= area.bottom || r.width === 0) continue;
          boxes.push({ x: r.left, y: r.top, width: r.width, height: Math.min(r.bottom, area.bottom) - r.top });
        }
        return boxes;
      });
      assert.ok(texts.length >= 4, `visible texts (${tag}, ${at}): ${texts.length}`);
      for (const tool of tools) {
        const box = await tool.boundingBox();
        await inside(page, tool, `tool (${tag})`);
        const covered = texts.filter((t) => overlap(t, box));
        assert.deepEqual(covered, [], `${await tool.textContent()} covers text (${tag}, ${at})`);
      }
    }
    await page.screenshot({ path: join(artifactDir, `fit-tools-${tag}.png`) });
    await pageStill(page, `at the end (${tag})`);
    assert.deepEqual(errors, []);
    await context.close();
  }
}, 'window fit e2e passed');
