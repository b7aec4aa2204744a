// End to end in headless Chromium against quillo-bridge: two workbooks (key column, reordered
// columns, a moved row, a sheet on each side only) in the grid with its sheet tabs, stepper,
// moved row and find across sheets; a cell judged in the cell review and shown in the grid;
// the Markdown report with the table items; the plain text view; and a CSV against a workbook
// of the same data as numbers (type-blind: only the edited cell differs).
//   node table_views.mjs <quillo-bridge> <artifact dir>
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { openComparison, runPageScenarios, startE2e } from './harness.mjs';

const { url, browser, artifactDir, workFolder, run } = await startE2e();
const work = workFolder('tables');

// The workbooks are written by openpyxl (Debian's python3-openpyxl, under the system python).
const MAKE = `
import sys
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[2])
from workbooks import book
folder = sys.argv[1]
book(folder + '/left.xlsx', [
    ('价格', [['编号', '名称', '价格'], [1, '苹果', 5], [2, '香蕉', 3], [3, '梨', 4]]),
    ('旧表', [['旧值']]),
])
book(folder + '/right.xlsx', [
    ('价格', [['名称', '编号', '价格', '备注'], ['梨', 3, 4], ['苹果', 1, 6, '涨价'], ['西瓜', 4, 9]]),
    ('新表', [['新值']]),
])
book(folder + '/numbers.xlsx', [('Data', [['id', 'qty'], [1, 10], [2, 21]])])
`;
execFileSync('/usr/bin/python3', ['-c', MAKE, work, join(dirname(fileURLToPath(import.meta.url)), '..', 'fixtures')]);
writeFileSync(join(work, 'text.csv'), 'id,qty\n1,10\n2,20\n');
const left = join(work, 'left.xlsx');
const right = join(work, 'right.xlsx');

const context = await browser.newContext({ viewport: { width: 1320, height: 800 }, acceptDownloads: true });

async function shows(locator, text) {
  const handle = await locator.elementHandle({ timeout: 10000 });
  await locator.page().waitForFunction(([el, t]) => el.textContent === t, [handle, text], { timeout: 5000 });
}

const stepper = (page) => page.locator('.quillo-stepper-text');
const sidebar = (page) => page.getByRole('complementary', { name: '审阅边栏' });

async function workbookPair(page) {
  await page.locator('.quillo-grid').waitFor();
  assert.equal(await page.getByRole('radio', { name: '智能表格' }).getAttribute('aria-checked'), 'true');
  const tabs = page.getByRole('tablist', { name: '工作表' }).getByRole('tab');
  assert.deepEqual(await tabs.allTextContents(), ['价格9', '新表新增工作表 1', '旧表删除工作表 1']);
  assert.equal(await tabs.nth(0).getAttribute('aria-selected'), 'true');
  await shows(stepper(page), '1 / 9');

  // Header in the right order, rows keyed by 编号: 香蕉 removed, 梨 same, 苹果 moved, 西瓜 added.
  const head = await page.locator('.quillo-grid thead tr > *').allTextContents();
  assert.deepEqual(head, ['原行', '新行', '名称', '编号', '价格', '备注']);
  const rows = page.locator('.quillo-grid tbody tr');
  assert.deepEqual(
    await rows.evaluateAll((list) =>
      list.map((tr) => [
        tr.className.replace('quillo-grid-row ', ''),
        tr.cells[0].textContent,
        tr.cells[1].textContent,
      ]),
    ),
    [
      ['row-removed', '3', '−'],
      ['row-same', '4', '2'],
      ['row-modified is-moved', '2', '3'],
      ['row-added', '+', '4'],
    ],
  );
  assert.equal(await rows.nth(2).getAttribute('title'), '调序：原第 2 行 → 新第 3 行');

  // Stepping moves the outline; a click on the price cell of 苹果 makes it current.
  await page.getByRole('button', { name: '下一处变化' }).click();
  await shows(stepper(page), '2 / 9');
  assert.equal(await page.locator('.quillo-gcell.is-current').count(), 1);
  const price = page.getByRole('button', { name: 'C2 → C3' });
  await price.click();
  assert.equal(await price.getAttribute('aria-current'), 'true');
  const review = sidebar(page);
  assert.equal(await review.locator('.quillo-review-title').textContent(), '单元格审阅');
  assert.equal(await review.locator('.quillo-cell-card-place').textContent(), 'C2 → C3');
  assert.deepEqual(await review.locator('.quillo-cell-side-value').allTextContents(), [
    '数值 · 5',
    '数值 · 6',
  ]);
  await shows(review.locator('.quillo-review-judged'), '本表已判断 0 / 9');
  await review.getByRole('button', { name: '认可', exact: true }).click();
  await shows(review.locator('.quillo-review-judged'), '本表已判断 1 / 9');
  await shows(price.locator('.quillo-gcell-mark'), ' ✓');
  assert.equal(await price.textContent(), '56 ✓');
  await page.screenshot({ path: join(artifactDir, 'table-grid.png') });

  // The report lists the cells, the moved row and the one-sided sheets.
  const download = page.waitForEvent('download');
  await page.getByRole('button', { name: '导出审阅报告' }).click();
  await page.getByRole('menuitem', { name: 'Markdown（.md）' }).click();
  const file = await download;
  const path = join(work, file.suggestedFilename());
  await file.saveAs(path);
  const md = readFileSync(path, 'utf8');
  assert.match(md, /\n已判断 1 \/ 11 · 认可 1 · 存疑 0 · 未判断 10\n/);
  assert.match(
    md,
    /\n## 价格!C2 → C3\n\n人工结论 · 认可\n\n原文\n\n```\n数值 · 5\n```\n\n修订\n\n```\n数值 · 6\n```\n/,
  );
  assert.match(
    md,
    /\n## 价格!D3\n\n人工结论 · 未判断\n\n原文\n\n```\n—\n```\n\n修订\n\n```\n文本 · 涨价\n```\n/,
  );
  assert.match(
    md,
    /\n## 价格 · 行调序\n\n结构变更\n\n原文\n\n```\n原第 2 行\n```\n\n修订\n\n```\n新第 3 行\n```\n/,
  );
  assert.match(md, /\n## 新表 · 新增工作表\n\n结构变更\n/);
  assert.match(md, /\n## 旧表 · 删除工作表\n\n结构变更\n/);

  // Find reaches the other sheets: a hit on 旧表 selects its tab.
  await page.keyboard.press('Control+f');
  await page.getByPlaceholder('搜索差异').fill('旧值');
  await shows(page.locator('.quillo-find-count'), '1 / 1');
  await page.locator('.quillo-grid[data-sheet="旧表"]').waitFor();
  assert.equal(await tabs.nth(2).getAttribute('aria-selected'), 'true');
  await page.getByPlaceholder('搜索差异').fill('西瓜');
  await shows(page.locator('.quillo-find-count'), '1 / 1');
  await page.locator('.quillo-grid[data-sheet="价格"]').waitFor();
  await page.getByRole('button', { name: '关闭搜索' }).click();

  // The plain view: the sheet as tab-separated text, its changes in the change list.
  await page.getByRole('radio', { name: '纯文本' }).click();
  await page.locator('.quillo-sbs').waitFor();
  assert.equal(await review.locator('.quillo-review-title').textContent(), '变化与批注');
  const lines = await page.locator('.quillo-sbs .side-b .quillo-text').allTextContents();
  assert.deepEqual(lines.slice(0, 2), ['名称\t编号\t价格\t备注', '梨\t3\t4']);
}

async function csvAgainstWorkbook(page) {
  await page.locator('.quillo-grid').waitFor();
  const tabs = page.getByRole('tablist', { name: '工作表' }).getByRole('tab');
  assert.deepEqual(await tabs.allTextContents(), ['Data1']);
  await shows(stepper(page), '1 / 1');
  const cell = page.getByRole('button', { name: 'B3' });
  assert.equal(await cell.getAttribute('aria-current'), 'true');
  assert.deepEqual(await sidebar(page).locator('.quillo-cell-side-value').allTextContents(), [
    '文本 · 20',
    '数值 · 21',
  ]);
  await sidebar(page).getByRole('button', { name: '存疑', exact: true }).click();
  await shows(cell.locator('.quillo-gcell-mark'), ' ?');
}

await run(async () => {
  const pairs = [
    [left, right],
    [join(work, 'text.csv'), join(work, 'numbers.xlsx')],
  ];
  let next = 0;
  await runPageScenarios(
    { 'workbook pair': workbookPair, 'CSV against a workbook': csvAgainstWorkbook },
    () => openComparison(context, url, pairs[next++]),
    (index) => join(artifactDir, `table-views-failure-${index}.png`),
  );
}, 'table views: grid, cell review, report, find and plain text');
