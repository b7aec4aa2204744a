// End to end in headless Chromium against quillo-bridge: a PDF pair and a deck pair in the page
// view. The PDF pair (drawn by make_page_pdfs when the test runs) edits two words on its first
// page, inserts a page, keeps a scanned page without text and swaps its last two pages; the
// deck pair (make_page_decks.py) edits a slide and swaps the other two. Checked: the pairing
// and statuses in the page picker, the toolbar stepper over changed pairs, marks on the drawn
// PDF page and slide (one changed word marked on its own), a mark click making its change
// current, the one-sided page, the scanned pair's notes and sources bar, "只看有改动页".
//   node page_views.mjs <quillo-bridge> <artifact dir> <make_page_pdfs>
import { execFileSync } from 'node:child_process';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import assert from 'node:assert/strict';
import { openComparison, originalPane, runPageScenarios, startE2e } from './harness.mjs';

// The picture body's share line, once the two pages are drawn and compared.
const pixelShareShown = (page) =>
  page.waitForFunction(
    () =>
      /^本组页面有 \d+(\.\d+)?% 的像素不同$/.test(document.querySelector('.quillo-page-pixels-share')?.textContent ?? ''),
    null,
    { timeout: 90000 },
  );

const here = dirname(fileURLToPath(import.meta.url));
const makePdfs = process.argv[4];
const { url, browser, artifactDir, workFolder, run } = await startE2e();
const folder = workFolder('pages');
execFileSync(makePdfs, [folder]);
execFileSync('/usr/bin/python3', [join(here, 'make_page_decks.py'), folder]);
const file = (name) => join(folder, name);

const waitText = (page, selector, text, timeout = 20000) =>
  page.waitForFunction(([s, t]) => document.querySelector(s)?.textContent === t, [selector, text], {
    timeout,
  });

const stepperShows = (page, text) => waitText(page, '.quillo-stepper-text', text);

// The page picker's menu: each listed pair's location and "status · title".
async function pickerRows(page) {
  await page.getByRole('button', { name: '选择对照页' }).click();
  const menu = page.getByRole('menu', { name: '选择对照页' });
  const rows = await menu
    .locator('.quillo-page-menu-item')
    .evaluateAll((items) =>
      items.map((item) => [
        item.querySelector('.quillo-page-menu-location').textContent,
        item.querySelector('.quillo-page-menu-status').textContent,
        item.getAttribute('aria-checked') === 'true',
      ]),
    );
  await page.keyboard.press('Escape');
  return rows;
}

async function choosePair(page, location) {
  await page.getByRole('button', { name: '选择对照页' }).click();
  await page.getByRole('menu', { name: '选择对照页' }).getByRole('menuitemradio', { name: location }).click();
}

// The marks drawn over a side's page: label, whether current, and the fragment bands' widths
// as shares of the page picture's width.
const marksOf = (page, side) =>
  page.locator(`${originalPane(side)} .quillo-mark`).evaluateAll((marks) =>
    marks.map((mark) => {
      const picture = mark.closest('.quillo-pdf-stage, .quillo-slide-stage').querySelector('img');
      const width = picture.getBoundingClientRect().width;
      const bands = Array.from(mark.querySelectorAll('.quillo-mark-band'));
      return {
        label: mark.getAttribute('aria-label'),
        current: mark.classList.contains('is-current'),
        share: (bands.length ? bands : [mark]).map((b) => b.getBoundingClientRect().width / width),
      };
    }),
  );

const drawnMarks = (page, side, count) =>
  page.waitForFunction(
    ([sel, n]) =>
      document.querySelectorAll(`${sel} img`).length > 0 &&
      document.querySelectorAll(`${sel} .quillo-mark`).length === n,
    [originalPane(side), count],
    { timeout: 30000 },
  );

let opened = 0;
await run(async () => {
  await runPageScenarios(
    {
      'PDF pair: pairing, marks, stepping, the scanned and the inserted page': async (page) => {
        const views = page.getByRole('radiogroup', { name: '文档视图' });
        assert.deepEqual(await views.getByRole('radio').allTextContents(), [
          '原件对照',
          '合稿红线',
          '纯文本',
          '页面视觉',
        ]);
        assert.equal(await views.getByRole('radio', { checked: true }).textContent(), '原件对照');
        // Four changed pairs: the edited page, the inserted one, the scanned one, the moved one.
        await stepperShows(page, '1 / 4');
        // The pairs with equal text are checked in appearance; the report waits until they are.
        await page.waitForFunction(
          () => !document.querySelector('.quillo-report-foot button[aria-haspopup="menu"]')?.disabled,
          null,
          { timeout: 30000 },
        );
        assert.deepEqual(await pickerRows(page), [
          ['第 1 页 → 第 1 页', '正文修改 · Quarterly report', true],
          ['— → 第 2 页', '新增页 · Chapter one: Overview', false],
          ['第 2 页 → 第 3 页', '正文与外观相同 · Chapter two: Methods', false],
          ['第 3 页 → 第 4 页', '正文待核对 · 无可提取文字', false],
          ['第 5 页 → 第 5 页', '正文与外观相同 · Appendix: Tables', false],
          ['第 4 页 → 第 6 页', '调序 · Chapter four: Results', false],
        ]);

        // Both drawn pages carry two marks; the first change is current and marked on its word.
        await drawnMarks(page, 'before', 2);
        await drawnMarks(page, 'after', 2);
        assert.equal(await page.getByRole('img', { name: '原件第 1 页' }).count(), 2);
        const left = await marksOf(page, 'before');
        assert.deepEqual(
          left.map((m) => [m.label, m.current]),
          [
            ['原文第 2 行改动', true],
            ['原文第 4 行改动', false],
          ],
        );
        // "ten" is a small part of its line, not the whole line.
        assert.equal(left[0].share.length, 1);
        assert.ok(left[0].share[0] > 0 && left[0].share[0] < 0.08, `fragment share ${left[0].share[0]}`);
        // A click on the second mark makes that change current on both sides.
        await page
          .locator(`${originalPane('after')} .quillo-mark`)
          .nth(1)
          .click();
        await page.waitForFunction(
          (sel) =>
            document.querySelectorAll(`${sel} .quillo-mark.is-current`)[0]?.getAttribute('aria-label') ===
            '原文第 4 行改动',
          originalPane('before'),
        );
        await page.screenshot({
          path: join(artifactDir, 'pages-pdf-original.png'),
        });

        // The stepper goes on to the inserted page, shown alone.
        await page.getByRole('button', { name: '下一处变化' }).click();
        await stepperShows(page, '2 / 4');
        await waitText(page, '.quillo-page-onesided', '新增页 · 仅在右侧版本的第 2 页出现');
        assert.equal(await page.locator('.quillo-orig-pane').count(), 1);
        await page.getByRole('region', { name: '右侧原件' }).waitFor();

        // The scanned pair: its text sources, the re-run offered for both pages, and in the
        // text view the warning with each page's note.
        await page.getByRole('button', { name: '下一处变化' }).click();
        await stepperShows(page, '3 / 4');
        await waitText(page, '.quillo-page-status', '正文待核对');
        assert.deepEqual(await page.locator('.quillo-page-source > span').allTextContents(), [
          'A · 本机 OCR（未识别到文字）',
          'B · 本机 OCR（未识别到文字）',
        ]);
        await page.getByRole('button', { name: '重跑版本 A 第 3 页 OCR' }).waitFor();
        await page.getByRole('button', { name: '重跑版本 B 第 4 页 OCR' }).waitFor();
        await views.getByRole('radio', { name: '纯文本' }).click();
        await waitText(page, '.quillo-page-warning', '请核对原件，此组页面的正文无法完整对照。');
        assert.deepEqual(await page.locator('.quillo-page-note').allTextContents(), [
          '此页未识别到正文',
          '此页未识别到正文',
        ]);

        // Only changed pairs listed (a pair lacking text is not one): the scanned pair is hidden,
        // so the first changed pair is shown; stepping to the scanned pair turns the filter off.
        await page.getByRole('switch', { name: '只看有改动页' }).check();
        assert.deepEqual(
          (await pickerRows(page)).map(([location, , checked]) => [location, checked]),
          [
            ['第 1 页 → 第 1 页', true],
            ['— → 第 2 页', false],
            ['第 4 页 → 第 6 页', false],
          ],
        );
        await page.getByRole('button', { name: '下一处变化' }).click();
        await page.getByRole('button', { name: '下一处变化' }).click();
        await stepperShows(page, '3 / 4');
        assert.equal(await page.getByRole('switch', { name: '只看有改动页' }).isChecked(), false);

        // The text of the edited page side by side, the changed word marked.
        await choosePair(page, '第 1 页 → 第 1 页');
        await waitText(page, '.quillo-page-status', '正文修改');
        await page.locator('.quillo-sbs').getByText('twelve', { exact: true }).waitFor();

        // Find in the page texts reaches pages not shown: the first hit selects its pair.
        await page.keyboard.press('Control+f');
        await page.getByRole('textbox', { name: '搜索差异' }).fill('Samples');
        await waitText(page, '.quillo-find-count', '1 / 2');
        await waitText(page, '.quillo-page-status', '正文与外观相同');
        assert.equal(
          await page
            .getByRole('button', { name: '选择对照页' })
            .locator('.quillo-page-location')
            .textContent(),
          '第 2 页 → 第 3 页',
        );
        await page.getByRole('button', { name: '关闭搜索' }).click();

        // The two pages drawn and compared pixel by pixel.
        await views.getByRole('radio', { name: '页面视觉' }).click();
        await pixelShareShown(page);
        await page.getByLabel('像素差异').waitFor();
      },

      'deck pair: reordered and edited slides': async (page) => {
        const views = page.getByRole('radiogroup', { name: '文档视图' });
        assert.deepEqual(await views.getByRole('radio').allTextContents(), [
          '原件对照',
          '纯文本',
          '页面视觉',
        ]);
        await stepperShows(page, '1 / 2');
        const rows = await pickerRows(page);
        assert.deepEqual(rows[0], ['第 1 页 → 第 1 页', '正文修改 · Plan for the year', true]);
        assert.deepEqual(
          rows.slice(1).map(([location]) => location),
          ['第 3 页 → 第 2 页', '第 2 页 → 第 3 页'],
        );
        // One of the two swapped slides moved.
        assert.deepEqual(
          rows
            .slice(1)
            .map(([, status]) => status)
            .sort(),
          ['正文相同 · Team', '调序 · Budget'].sort(),
        );
        await drawnMarks(page, 'before', 1);
        await drawnMarks(page, 'after', 1);
        const [mark] = await marksOf(page, 'after');
        assert.equal(mark.label, '修订第 2 行改动');
        assert.equal(mark.current, true);
        await page.screenshot({
          path: join(artifactDir, 'pages-deck-original.png'),
        });
        await page.locator(`${originalPane('before')} .quillo-mark`).click();
        await page.getByRole('button', { name: '下一处变化' }).click();
        await stepperShows(page, '2 / 2');

        // The two slides drawn and compared by the core, the difference served as a picture.
        await views.getByRole('radio', { name: '页面视觉' }).click();
        await pixelShareShown(page);
        // Slides are drawn at 96 pixels to the inch: the 13.333-inch slide is 1280 pixels wide.
        await page.waitForFunction(
          () => document.querySelector('img[aria-label="像素差异"]')?.naturalWidth === 1280,
          null,
          { timeout: 30000 },
        );
      },
    },
    async () => {
      const index = opened++;
      return openComparison(
        browser,
        url,
        index === 0
          ? [file('report_a.pdf'), file('report_b.pdf')]
          : [file('plan_a.pptx'), file('plan_b.pptx')],
      );
    },
    (index) => join(artifactDir, `pages-failure-${index}.png`),
  );
}, 'page views passed');
