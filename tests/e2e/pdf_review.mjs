// End to end in headless Chromium against quillo-bridge: reviewing a PDF pair. The pair (drawn
// by make_page_pdfs when the test runs) edits two words on its first page, inserts a page after
// it, keeps a scanned page without text and swaps its last two pages. Checked: the page review's
// header, notes and cards; judging a page card and choosing one of its line changes; the merged
// redline with a section per page pair (the inserted page wholly added, the scanned pair with its
// warning), a redline block selecting its page and change; the report export waiting for the
// visual check, then the exported Markdown listing the page items with the judgement.
//   node pdf_review.mjs <quillo-bridge> <artifact dir> <make_page_pdfs>
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import assert from 'node:assert/strict';
import { openComparison, runPageScenarios, startE2e } from './harness.mjs';

const makePdfs = process.argv[4];
const { url, browser, artifactDir, workFolder, run } = await startE2e();
const folder = workFolder('pdf-review');
execFileSync(makePdfs, [folder]);
const pair = [join(folder, 'report_a.pdf'), join(folder, 'report_b.pdf')];

const context = await browser.newContext({ viewport: { width: 1320, height: 800 }, acceptDownloads: true });
const sidebarOf = (page) => page.getByRole('complementary', { name: '审阅边栏' });
const cardTexts = (sidebar) =>
  sidebar
    .locator('.quillo-pr-card')
    .evaluateAll((cards) =>
      cards.map((card) => [
        card.querySelector('.quillo-pr-location').textContent,
        card.querySelector('.quillo-pr-status').textContent,
      ]),
    );
async function openPair() {
  const opened = await openComparison(context, url, pair);
  await sidebarOf(opened.page).locator('.quillo-pr-card').first().waitFor({ timeout: 20000 });
  return opened;
}

await run(async () => {
  await runPageScenarios(
    {
      'the page review lists the changed, moved and unreadable pairs and takes a judgement': async (page) => {
        const sidebar = sidebarOf(page);
        await sidebar.locator('.quillo-review-title', { hasText: '页面审阅' }).waitFor();
        assert.equal(await sidebar.locator('.quillo-review-count').textContent(), '3 页改动');
        await sidebar.getByText('1 组对照页缺少文字，需核对原件').waitFor();
        assert.deepEqual(await cardTexts(sidebar), [
          ['第 1 页 → 第 1 页', '正文修改'],
          ['— → 第 2 页', '新增页'],
          ['第 3 页 → 第 4 页', '正文待核对'],
          ['第 4 页 → 第 6 页', '调序'],
        ]);
        // The first pair is selected: its mark control and one button per changed line.
        const first = sidebar.locator('.quillo-pr-card').first();
        const lines = first.locator('.quillo-line-change');
        await lines.nth(1).waitFor();
        assert.equal(await lines.count(), 2);
        assert.match(await lines.nth(0).textContent(), /^第 2 行 · /);
        await lines.nth(1).click();
        assert.equal(await lines.nth(1).getAttribute('aria-pressed'), 'true');
        await first.getByRole('button', { name: '认可' }).click();
        await first.locator('.quillo-card-mark', { hasText: '已认可' }).waitFor();
        await sidebar.locator('.quillo-review-judged', { hasText: '已判断 1 / 4' }).waitFor();
        // Choosing another pair moves the controls there; the judgement stays on the first.
        await sidebar.locator('.quillo-pr-card').nth(3).locator('.quillo-card-main').click();
        await sidebar.locator('.quillo-pr-card.is-current .quillo-pr-location', { hasText: '第 4 页 → 第 6 页' }).waitFor();
        assert.equal(await first.locator('.quillo-card-mark').textContent(), '已认可');
      },

      'the redline shows every page pair as a section and selects from its blocks': async (page) => {
        await page.getByRole('radio', { name: '合稿红线' }).click();
        const paper = page.getByRole('article', { name: '合稿红线' });
        const sections = paper.locator('.quillo-rl-section');
        await page.waitForFunction(() => document.querySelectorAll('.quillo-rl-section').length === 6);
        assert.deepEqual(await sections.locator('.quillo-rl-page').allTextContents(), [
          '第 1 页 → 第 1 页',
          '— → 第 2 页',
          '第 2 页 → 第 3 页',
          '第 3 页 → 第 4 页',
          '第 5 页 → 第 5 页',
          '第 4 页 → 第 6 页',
        ]);
        await page.waitForFunction(() => document.querySelector('.quillo-rl-paper[aria-busy]') === null);
        await page.screenshot({ path: join(artifactDir, 'e2e-pdf-redline.png') });
        // The edited page: the old words struck, the new ones underlined.
        const edited = sections.nth(0);
        assert.ok((await edited.locator('.quillo-rl-d').allTextContents()).join('').includes('ten'));
        assert.ok((await edited.locator('.quillo-rl-a').allTextContents()).join('').includes('twelve'));
        // The inserted page is added text only.
        const inserted = sections.nth(1);
        assert.equal(await inserted.locator('.quillo-rl-d').count(), 0);
        assert.ok((await inserted.locator('.quillo-rl-a').allTextContents()).join('').includes('Chapter one: Overview'));
        // The scanned pair has no text to compare.
        await sections
          .nth(3)
          .getByText('此页扫描区域缺少可比较的文字，请切换到原件对照核对或重跑 OCR')
          .waitFor();
        assert.equal(await sections.nth(3).locator('.quillo-rl-block').count(), 0);
        // A block of the first page's second change selects that page and change.
        const blocks = edited.locator('.quillo-rl-block.is-change');
        await blocks.last().click();
        await edited.locator('.quillo-rl-block.is-current').last().waitFor();
        const sidebar = sidebarOf(page);
        const current = sidebar.locator('.quillo-pr-card.is-current');
        await current.locator('.quillo-pr-location', { hasText: '第 1 页 → 第 1 页' }).waitFor();
        assert.equal(await current.locator('.quillo-line-change').nth(1).getAttribute('aria-pressed'), 'true');
        // A section's heading selects its page pair.
        await sections.nth(5).locator('.quillo-rl-page').click();
        await current.locator('.quillo-pr-location', { hasText: '第 4 页 → 第 6 页' }).waitFor();
      },

      'the report waits for the visual check and lists the page items with their judgements': async (page) => {
        const sidebar = sidebarOf(page);
        await sidebar.locator('.quillo-pr-card').first().getByRole('button', { name: '存疑' }).click();
        const exportButton = page.getByRole('button', { name: '导出审阅报告' });
        // Enabled once every pair with two pages has its visual result.
        await page.waitForFunction(
          () => !document.querySelector('.quillo-report-foot button[aria-haspopup="menu"]')?.disabled,
          null,
          { timeout: 30000 },
        );
        assert.equal(await sidebar.getByText(/正在核对外观/).count(), 0);
        const download = page.waitForEvent('download');
        await exportButton.click();
        await page.getByRole('menuitem', { name: 'Markdown（.md）' }).click();
        const file = await download;
        const path = join(folder, file.suggestedFilename());
        await file.saveAs(path);
        const markdown = readFileSync(path, 'utf8');
        assert.equal(file.suggestedFilename(), '审阅报告 · report_a.pdf ⇄ report_b.pdf.md');
        const headings = markdown.split('\n').filter((line) => line.startsWith('## '));
        assert.deepEqual(headings.slice(0, 2), ['## 第 1 页 → 第 1 页 · 正文修改 · 第 2 行', '## 第 1 页 → 第 1 页 · 正文修改 · 第 4 行']);
        assert.deepEqual(headings.slice(2), [
          '## — → 第 2 页 · 新增页 · 第 1–3 行',
          '## 第 3 页 → 第 4 页 · 正文待核对 · 缺少文字，请核对原件',
          '## 第 4 页 → 第 6 页 · 调序',
        ]);
        // Both line changes of the first page carry its one judgement, counted once.
        assert.match(markdown, /已判断 1 \/ 4 · 认可 0 · 存疑 1 · 未判断 3/);
      },
    },
    openPair,
    (index) => join(artifactDir, `e2e-pdf-review-${index}.png`),
  );
}, 'e2e pdf review: ok');
