// End to end in headless Chromium against quillo-bridge: the review sidebar of a Markdown pair
// (marks, toggling off, next unjudged, filter tabs), the copied summary read back from the
// clipboard, both report formats downloaded and compared with what the core renders for the
// same report, the exported HTML opened with the theme's colours, and the overview panel whose
// mark shows in the overview's status column.
//   node review_sidebar.mjs <quillo-bridge> <artifact dir>
import { writeFileSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import assert from 'node:assert/strict';
import { openComparison, startE2e } from './harness.mjs';

const { url, token, browser, artifactDir, workFolder, run } = await startE2e();
const work = workFolder('review');
const file = (name, lines) => {
  writeFileSync(join(work, name), lines.join('\n') + '\n');
  return join(work, name);
};
// B against A: line 2 edited, line 4 deleted, line 7 added.
const a = file('a.md', ['# 标题', 'alpha', 'keep 1', 'beta', 'keep 2', 'gamma', 'keep 3']);
const b = file('b.md', ['# 标题', 'alpha changed', 'keep 1', 'keep 2', 'gamma', 'keep 3', 'delta']);
// C against A: the same edit as B, and "gamma" written another way.
const c = file('c.md', ['# 标题', 'alpha changed', 'keep 1', 'beta', 'keep 2', 'GAMMA', 'keep 3']);

const context = await browser.newContext({ viewport: { width: 1320, height: 800 }, acceptDownloads: true });
await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: new URL(url).origin });

// Asks the bridge directly, as the page would.
async function core(name, args) {
  const response = await fetch(new URL(`/invoke/${name}`, url), {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'X-Quillo-Token': token },
    body: JSON.stringify(args),
  });
  const body = await response.text();
  assert.ok(response.ok, `${name}: ${body}`);
  return JSON.parse(body);
}

const openWith = (paths) => openComparison(context, url, paths);

// Waits until the element's text is exactly `text`.
async function shows(locator, text) {
  const handle = await locator.elementHandle({ timeout: 5000 });
  await locator.page().waitForFunction(([el, t]) => el.textContent === t, [handle, text], { timeout: 5000 });
}
// The sidebar's judged count is the core's progress line on the report the page compiled.
async function countedLikeTheCore(sidebar, report) {
  const progress = await core('report_progress', { items: report.items });
  const shown = await sidebar.locator('.quillo-review-judged').textContent();
  assert.ok(progress.startsWith(`${shown} · `), `sidebar "${shown}", core "${progress}"`);
  const counts = await core('count_marks', { items: report.items });
  assert.equal(shown, `已判断 ${counts.ok + counts.doubt} / ${counts.total}`);
}
const toastSeen = (page, text) => page.locator('.quillo-toast', { hasText: text }).waitFor({ timeout: 5000 });

// Clicks an export entry and returns the download with the report the page asked the core to
// render it from.
async function exportAs(page, entry, command) {
  const rendered = page.waitForRequest((request) => request.url().includes(`/invoke/${command}`));
  const download = page.waitForEvent('download');
  await page.getByRole('button', { name: '导出审阅报告' }).click();
  await page.getByRole('menuitem', { name: entry }).click();
  const args = (await rendered).postDataJSON();
  const file = await download;
  const path = join(work, file.suggestedFilename());
  await file.saveAs(path);
  await toastSeen(page, '已导出审阅报告');
  return { name: file.suggestedFilename(), bytes: readFileSync(path), path, args };
}

await run(async () => {
  // A pair: three changes in the list.
  {
    const { page, errors } = await openWith([a, b]);
    const sidebar = page.getByRole('complementary', { name: '审阅边栏' });
    await sidebar.locator('.quillo-card').nth(2).waitFor();
    // The toolbar's toggle hides and shows the column.
    const toggle = page.getByRole('button', { name: '显示或隐藏审阅边栏' });
    await toggle.click();
    await sidebar.waitFor({ state: 'detached' });
    await toggle.click();
    await sidebar.locator('.quillo-card').nth(2).waitFor();
    assert.equal((await sidebar.boundingBox()).width, 296);
    assert.equal(await sidebar.locator('.quillo-review-title').textContent(), '变化与批注');
    assert.equal(await sidebar.locator('.quillo-review-count').textContent(), '3 处');
    const judged = sidebar.locator('.quillo-review-judged');
    assert.equal(await judged.textContent(), '已判断 0 / 3');
    assert.deepEqual(await sidebar.getByRole('tab').allTextContents(), ['全部3', '修改1', '新增1', '删除1']);
    const cards = sidebar.locator('.quillo-card');
    assert.deepEqual(await cards.locator('.quillo-card-word').allTextContents(), ['修改', '删除', '新增']);
    assert.deepEqual(await cards.locator('.quillo-card-label').allTextContents(), [
      '第 2 行',
      '原第 4 行',
      '第 7 行',
    ]);
    assert.deepEqual(await cards.nth(1).locator('.quillo-snippet').allTextContents(), ['−beta']);
    assert.deepEqual(await cards.nth(2).locator('.quillo-snippet').allTextContents(), ['+delta']);
    const foot = sidebar.locator('.quillo-review-listfoot');
    assert.equal(await foot.locator('span').textContent(), '还有 3 处未判断');

    // Mark, toggle off, switch.
    const current = sidebar.locator('.quillo-card.is-current');
    assert.equal(await current.getAttribute('data-change'), '0');
    const approve = current.getByRole('button', { name: '认可', exact: true });
    const doubt = current.getByRole('button', { name: '存疑', exact: true });
    await approve.click();
    await shows(judged, '已判断 1 / 3');
    assert.equal(await approve.getAttribute('aria-pressed'), 'true');
    assert.equal(await current.locator('.quillo-card-mark').textContent(), '✓ 认可');
    const bar = await sidebar.locator('.quillo-prog').boundingBox();
    const okBar = await sidebar.locator('.quillo-prog-ok').boundingBox();
    assert.ok(Math.abs(okBar.width - bar.width / 3) < 1, `ok segment ${okBar.width} of ${bar.width}`);
    assert.equal(
      await sidebar.locator('.quillo-prog-ok').evaluate((el) => getComputedStyle(el).backgroundColor),
      'rgb(42, 130, 80)',
    );
    await approve.click();
    await shows(judged, '已判断 0 / 3');
    assert.equal(await current.locator('.quillo-card-mark').count(), 0);
    await doubt.click();
    await approve.click();
    assert.equal(await doubt.getAttribute('aria-pressed'), 'false');
    assert.equal(await current.locator('.quillo-card-mark').textContent(), '✓ 认可');
    await shows(judged, '已判断 1 / 3');

    // Next unjudged: from the first to the second, which is then doubted.
    await sidebar.getByRole('button', { name: '下一处未判断' }).click();
    await shows(page.locator('.quillo-stepper-text'), '2 / 3');
    assert.equal(await sidebar.locator('.quillo-card.is-current').getAttribute('data-change'), '1');
    await sidebar
      .locator('.quillo-card.is-current')
      .getByRole('button', { name: '存疑', exact: true })
      .click();
    // A click on the third card makes it current; approved, every change is judged.
    await cards.nth(2).locator('.quillo-card-main').click();
    await shows(page.locator('.quillo-stepper-text'), '3 / 3');
    await sidebar
      .locator('.quillo-card.is-current')
      .getByRole('button', { name: '认可', exact: true })
      .click();
    await shows(foot.locator('span'), '3 处已审（认可 2 · 存疑 1）');
    assert.equal(await sidebar.getByRole('button', { name: '下一处未判断' }).count(), 0);

    // Three changes, the second current and the only unjudged one: it stays current and flashes.
    await cards.nth(1).locator('.quillo-card-main').click();
    await shows(page.locator('.quillo-stepper-text'), '2 / 3');
    await sidebar
      .locator('.quillo-card.is-current')
      .getByRole('button', { name: '存疑', exact: true })
      .click();
    await shows(foot.locator('span'), '还有 1 处未判断');
    const flashBefore = await page.locator('.quillo-flash').elementHandle();
    await sidebar.getByRole('button', { name: '下一处未判断' }).click();
    await page.waitForFunction((old) => !old.isConnected, flashBefore, { timeout: 3000 });
    await page.locator('.quillo-flash').waitFor();
    assert.equal(await page.locator('.quillo-stepper-text').textContent(), '2 / 3');
    // Back to the judgement the reports below expect: the second doubtful.
    await sidebar
      .locator('.quillo-card.is-current')
      .getByRole('button', { name: '存疑', exact: true })
      .click();
    await shows(judged, '已判断 3 / 3');

    // Filter tabs narrow the cards; "全部" brings them back.
    await sidebar.getByRole('tab', { name: /^新增/ }).click();
    assert.deepEqual(await cards.locator('.quillo-card-word').allTextContents(), ['新增']);
    assert.equal(await sidebar.getByRole('tab', { selected: true }).textContent(), '新增1');
    assert.equal(await foot.count(), 0);
    await sidebar.getByRole('tab', { name: /^全部/ }).click();
    assert.equal(await cards.count(), 3);
    await page.screenshot({ path: join(artifactDir, 'review-sidebar-light.png') });

    // The summary on the clipboard, exactly.
    await sidebar.getByRole('button', { name: '复制摘要' }).click();
    await toastSeen(page, '已复制审阅摘要');
    assert.equal(
      await page.evaluate(() => navigator.clipboard.readText()),
      [
        '审阅报告 · a.md ⇄ b.md',
        '认可（2）',
        '· 第 2 行 · alpha → alpha changed',
        '· 第 7 行 ·  → delta',
        '存疑（1）',
        '· 原第 4 行 · beta → ',
      ].join('\n'),
    );

    // Markdown: the file is what the core renders for the report the page compiled.
    const md = await exportAs(page, 'Markdown（.md）', 'render_markdown');
    assert.equal(md.name, '审阅报告 · a.md ⇄ b.md.md');
    assert.equal(md.bytes.toString('utf8'), await core('render_markdown', md.args));
    await countedLikeTheCore(sidebar, md.args.report);
    const mdText = md.bytes.toString('utf8');
    assert.ok(mdText.startsWith('# 审阅报告 · a.md ⇄ b.md\n\n'), mdText.slice(0, 80));
    assert.match(mdText, /\n已判断 3 \/ 3 · 认可 2 · 存疑 1 · 未判断 0\n/);
    assert.match(mdText, /\n## 原第 4 行\n\n人工结论 · 存疑\n/);
    assert.deepEqual(
      md.args.report.items.map((item) => [item.location, item.mark]),
      [
        ['第 2 行', 'ok'],
        ['原第 4 行', 'doubt'],
        ['第 7 行', 'ok'],
      ],
    );

    // HTML with the light theme's colours.
    const html = await exportAs(page, '独立 HTML（.html）', 'render_html');
    assert.equal(html.name, '审阅报告 · a.md ⇄ b.md.html');
    assert.equal(
      html.args.themeVars,
      '--surface:#fcfbfa;--text:#1e1f22;--border:#dedbd3;--del-bg:#fbf0f0;--add-bg:#edf7f0;--add-ink:#186238;--del-ink:#a92b37',
    );
    assert.equal(html.bytes.toString('utf8'), await core('render_html', html.args));

    // The exported page in the browser: the before block on the theme's deletion colour.
    const report = await context.newPage();
    await report.goto(pathToFileURL(html.path).href);
    assert.equal(await report.locator('h1').textContent(), '审阅报告 · a.md ⇄ b.md');
    const colours = await report.evaluate(() => {
      const before = getComputedStyle(document.querySelector('.before'));
      const after = getComputedStyle(document.querySelector('.after'));
      return [
        before.backgroundColor,
        before.color,
        after.backgroundColor,
        getComputedStyle(document.body).backgroundColor,
      ];
    });
    assert.deepEqual(colours, [
      'rgb(251, 240, 240)',
      'rgb(169, 43, 55)',
      'rgb(237, 247, 240)',
      'rgb(252, 251, 250)',
    ]);
    await report.screenshot({ path: join(artifactDir, 'review-report-html-light.png'), fullPage: true });
    await report.close();

    // In the dark theme the export carries the dark colours.
    await page.emulateMedia({ colorScheme: 'dark' });
    await page.waitForFunction(() => document.documentElement.dataset.theme === 'dark');
    await page.screenshot({ path: join(artifactDir, 'review-sidebar-dark.png') });
    const dark = await exportAs(page, '独立 HTML（.html）', 'render_html');
    assert.match(dark.args.themeVars, /^--surface:#16171a;--text:#ececef;.*--del-bg:#281719;/);
    const darkPage = await context.newPage();
    await darkPage.goto(pathToFileURL(dark.path).href);
    assert.equal(
      await darkPage
        .locator('.before')
        .first()
        .evaluate((el) => getComputedStyle(el).backgroundColor),
      'rgb(40, 23, 25)',
    );
    await darkPage.screenshot({ path: join(artifactDir, 'review-report-html-dark.png'), fullPage: true });
    await darkPage.close();
    assert.deepEqual(errors, []);
    await page.close();
  }

  // Three versions: the overview panel, its mark in the status column, and a link into a pair.
  {
    const { page, errors } = await openWith([a, b, c]);
    const sidebar = page.getByRole('complementary', { name: '审阅边栏' });
    await page.locator('.quillo-ov-grid').waitFor();
    const title = sidebar.locator('.quillo-review-title');
    await shows(title, '第 2 行 · 多版本对照');
    const heads = sidebar.locator('.quillo-ov-detail-head');
    assert.deepEqual(await heads.nth(0).locator('span').allTextContents(), ['基准 A 原文', '第 2 行']);
    assert.equal(await sidebar.locator('.quillo-ov-detail-box').first().textContent(), 'alpha');
    assert.deepEqual(await heads.nth(1).locator('span').allTextContents(), ['1 种处理方式', '点击进入并排']);
    assert.deepEqual(await sidebar.locator('.quillo-ov-way-link').allTextContents(), ['B看 A↔B', 'C看 A↔C']);
    const changedRows = await page.locator('.quillo-ov-row.is-changed').count();
    assert.equal(await sidebar.locator('.quillo-review-judged').textContent(), `已判断 0 / ${changedRows}`);

    const status = page.locator('.quillo-ov-row', { hasText: 'alpha' }).locator('.quillo-ov-mark');
    assert.equal(await status.textContent(), '未判断');
    await sidebar.getByRole('button', { name: '认可', exact: true }).click();
    await shows(status, '已认可');
    assert.equal(await status.evaluate((el) => getComputedStyle(el).color), 'rgb(24, 98, 56)');
    await sidebar.getByRole('button', { name: '存疑', exact: true }).click();
    await shows(status, '存疑');
    assert.deepEqual(
      await status.evaluate((el) => [getComputedStyle(el).color, getComputedStyle(el).fontWeight]),
      ['rgb(143, 80, 0)', '500'],
    );
    await shows(sidebar.locator('.quillo-review-judged'), `已判断 1 / ${changedRows}`);

    // The report of the overview: one item per group, keyed by the row, with every version.
    await sidebar.getByRole('button', { name: '复制摘要' }).click();
    await toastSeen(page, '已复制审阅摘要');
    assert.equal(
      await page.evaluate(() => navigator.clipboard.readText()),
      [
        '审阅报告 · a.md ⇄ b.md ⇄ c.md',
        '认可（0）',
        '（无）',
        '存疑（1）',
        '· 第 2 行 · a.md → b.md / c.md · alpha → alpha changed',
      ].join('\n'),
    );
    const ovReport = await exportAs(page, 'Markdown（.md）', 'render_markdown');
    assert.equal(ovReport.name, '审阅报告 · a.md ⇄ b.md ⇄ c.md.md');
    assert.deepEqual(
      ovReport.args.report.items.map((item) => item.location),
      [
        '第 2 行 · a.md → b.md / c.md',
        '第 4 行 · a.md → b.md',
        '第 6 行 · a.md → c.md',
        '第 7 行后插入 · a.md → b.md（第 7 行）',
      ],
    );
    assert.equal(ovReport.bytes.toString('utf8'), await core('render_markdown', ovReport.args));
    await countedLikeTheCore(sidebar, ovReport.args.report);

    // Selecting another row shows it in the panel.
    await page
      .locator('.quillo-ov-row', { hasText: 'gamma' })
      .locator('.quillo-ov-text')
      .click({ position: { x: 5, y: 5 } });
    await shows(title, '第 6 行 · 多版本对照');
    await page.screenshot({ path: join(artifactDir, 'review-overview-light.png') });

    // "看 A↔C" opens that pair at this row.
    await sidebar.locator('.quillo-ov-way-link', { hasText: '看 A↔C' }).click();
    await page.locator('.quillo-sbs').waitFor();
    assert.equal(await page.getByTestId('status-secondary').textContent(), '同组 3 个版本（A → C）');
    await shows(sidebar.locator('.quillo-review-title'), '变化与批注');
    assert.equal(
      await sidebar.locator('.quillo-card.is-current .quillo-card-label').textContent(),
      '第 6 行',
    );
    assert.deepEqual(errors, []);
    await page.close();
  }
}, 'review sidebar e2e passed');
