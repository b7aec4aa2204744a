// End to end in headless Chromium against quillo-bridge: Markdown files dropped by the host open
// the compare screen; the change count and stepping, options, find, swap, the overview and its
// jump back to a pair, with screenshots of each view in light and dark.
//   node workspace_views.mjs <quillo-bridge> <artifact dir>
import { writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import assert from 'node:assert/strict';
import { openComparison, startE2e } from './harness.mjs';

const { url, browser, artifactDir, workFolder, run } = await startE2e();
const work = workFolder('ws');
const file = (name, lines) => {
  writeFileSync(join(work, name), lines.join('\n') + '\n');
  return join(work, name);
};
// B against A: one edited line, one deleted line, one added line, far apart.
const a = file('a.md', ['# 标题', 'alpha', 'keep 1', 'beta', 'keep 2', 'gamma', 'keep 3']);
const b = file('b.md', ['# 标题', 'alpha changed', 'keep 1', 'keep 2', 'gamma', 'keep 3', 'delta']);
// C against A: the same edit as B, and "gamma" differing only by case.
const c = file('c.md', ['# 标题', 'alpha changed', 'keep 1', 'beta', 'keep 2', 'GAMMA', 'keep 3']);

const openWith = (paths) => openComparison(browser, url, paths);

const stepperText = (page) => page.locator('.quillo-stepper-text').textContent();
// The stepper reads the pair diff, which may still be on its way after the pair changed.
const stepperShows = (page, text) =>
  page.waitForFunction((t) => document.querySelector('.quillo-stepper-text')?.textContent === t, text, {
    timeout: 5000,
  });
const toastSeen = (page, text) => page.getByText(text, { exact: true }).waitFor({ timeout: 3000 });
const currentRowText = (page) =>
  page
    .locator(
      '.quillo-sbs-row.is-current .side-b .quillo-text, .quillo-sbs-row.is-current .side-a .quillo-text',
    )
    .allTextContents();

async function shoot(page, name) {
  for (const scheme of ['light', 'dark']) {
    await page.emulateMedia({ colorScheme: scheme });
    await page.waitForFunction((s) => document.documentElement.dataset.theme === s, scheme);
    await page.screenshot({
      path: join(artifactDir, `workspace-${name}-${scheme}.png`),
    });
  }
  await page.emulateMedia({ colorScheme: 'light' });
}

await run(async () => {
  // Two files: side by side, three changes, stepping with Alt+↓ / Alt+↑ and the toolbar buttons.
  {
    const { page, errors } = await openWith([a, b]);
    const textViews = page.getByRole('radiogroup', { name: '文本视图' });
    assert.deepEqual(await textViews.getByRole('radio').allTextContents(), ['并排', '合并校对']);
    assert.equal(await textViews.getByRole('radio', { checked: true }).textContent(), '并排');
    await page.locator('.quillo-sbs').waitFor();
    await stepperShows(page, '1 / 3');
    assert.deepEqual(await currentRowText(page), ['alpha', 'alpha changed']);
    // A deleted line: "−" on the left, a hatched empty cell on the right.
    const deleted = page.locator('.quillo-sbs-row.kind-d');
    assert.equal(await deleted.locator('.side-a .quillo-sign').textContent(), '−');
    assert.equal(await deleted.locator('.side-b.is-empty').count(), 1);
    await shoot(page, 'split');

    await page.locator('body').press('Alt+ArrowDown');
    await stepperShows(page, '2 / 3');
    assert.deepEqual(await currentRowText(page), ['beta']);
    await page.locator('body').press('Alt+ArrowDown');
    await page.locator('body').press('Alt+ArrowDown');
    await stepperShows(page, '3 / 3');
    assert.ok(await page.getByRole('button', { name: '下一处变化' }).isDisabled());
    await page.getByRole('button', { name: '上一处变化' }).click();
    await stepperShows(page, '2 / 3');
    // Clicking a change selects it.
    await page.locator('.quillo-sbs-row.kind-a').click();
    await stepperShows(page, '3 / 3');

    // Find: nothing for an empty query, case-insensitive hits, wrap-around.
    await page.getByRole('button', { name: '差异内搜索（Ctrl+F）' }).click();
    const field = page.getByPlaceholder('搜索差异');
    await field.waitFor();
    assert.equal(await page.locator('.quillo-find-count').textContent(), '0 / 0');
    assert.ok(await page.getByRole('button', { name: '下一项匹配' }).isDisabled());
    await field.fill('ALPHA');
    await page.waitForFunction(() => document.querySelector('.quillo-find-count')?.textContent === '1 / 2');
    await field.press('Enter');
    assert.equal(await page.locator('.quillo-find-count').textContent(), '2 / 2');
    await field.press('Enter');
    assert.equal(await page.locator('.quillo-find-count').textContent(), '1 / 2');
    await field.press('Shift+Enter');
    assert.equal(await page.locator('.quillo-find-count').textContent(), '2 / 2');
    // Alt+↓ while typing in the find field does not move to the next change.
    await page.getByRole('button', { name: '上一处变化' }).click();
    const before = await stepperText(page);
    await field.press('Alt+ArrowDown');
    assert.equal(await stepperText(page), before);
    await field.press('Escape');
    await page.getByPlaceholder('搜索差异').waitFor({ state: 'detached' });

    // Options: ignoring case changes nothing here, "只看改动行" leaves out unchanged rows.
    await page.getByRole('button', { name: '比对选项' }).click();
    await page.getByRole('switch', { name: '只看改动行' }).check();
    assert.equal(await page.locator('.quillo-sbs-row.kind-s').count(), 0);
    await page.getByRole('switch', { name: '只看改动行' }).uncheck();
    await page.getByRole('switch', { name: '左右同步滚动' }).uncheck();
    assert.equal(await page.locator('.quillo-sbs.is-split > .quillo-pane').count(), 2);
    await page.getByRole('switch', { name: '左右同步滚动' }).check();
    await page.keyboard.press('Escape');

    // Swap: the toast, and the deletion becomes an addition.
    await page.getByRole('button', { name: '交换左右版本' }).click();
    await toastSeen(page, '已交换左右版本');
    await stepperShows(page, '1 / 3');
    assert.equal(
      await page.locator('.quillo-sbs-row.kind-a .side-b .quillo-text').first().textContent(),
      'beta',
    );
    assert.equal(await page.getByTestId('status-secondary').textContent(), '同组 2 个版本（B → A）');

    // Merged one column.
    await textViews.getByRole('radio', { name: '合并校对' }).click();
    await page.locator('.quillo-merged').waitFor();
    assert.equal(await page.locator('.quillo-merged-row.is-add .quillo-sign').first().textContent(), '+');
    await shoot(page, 'merged');
    assert.deepEqual(errors, []);
    await page.close();
  }

  // Three files: the overview, its jump to a pair, and the exact-comparison fallback.
  {
    const { page, errors } = await openWith([a, b, c]);
    const textViews = page.getByRole('radiogroup', { name: '文本视图' });
    assert.deepEqual(await textViews.getByRole('radio').allTextContents(), ['总览', '并排', '合并校对']);
    await page.locator('.quillo-ov-grid').waitFor();
    assert.equal(await page.getByTestId('status-secondary').textContent(), '多版本总览 · 基准 A');
    const summary = await page.locator('.quillo-ov-summary').textContent();
    assert.match(
      summary,
      /^共 \d+ 行改动( \+ \d+ 处新增)? · \d+ 处全部版本有变化（点字母或状态格直达对应并排）$/,
    );
    assert.deepEqual(await page.locator('.quillo-ov-count').allTextContents(), ['3 处', '2 处']);
    await stepperShows(page, '1 / 4');
    await page.locator('body').press('Alt+ArrowDown');
    await stepperShows(page, '2 / 4');
    await shoot(page, 'overview');

    // "只看改动行" off shows the unchanged lines too.
    const changedOnly = await page.locator('.quillo-ov-row').count();
    await page.getByRole('switch', { name: '只看改动行' }).uncheck();
    assert.ok((await page.locator('.quillo-ov-row').count()) > changedOnly);
    await page.getByRole('switch', { name: '只看改动行' }).check();

    // Ignore case in the pair view, then jump from the overview to "gamma" of C: that row only
    // differs by case, so the exact comparison comes back.
    await textViews.getByRole('radio', { name: '并排' }).click();
    await page.getByRole('button', { name: '比对选项' }).click();
    await page.getByRole('switch', { name: '忽略大小写' }).check();
    await page.keyboard.press('Escape');
    await textViews.getByRole('radio', { name: '总览' }).click();
    const gammaRow = page.locator('.quillo-ov-row', { hasText: 'gamma' });
    await gammaRow.getByRole('button', { name: 'C ~' }).click();
    await toastSeen(page, '已恢复精确比较，显示所选改动');
    await page.locator('.quillo-sbs').waitFor();
    assert.equal(await textViews.getByRole('radio', { checked: true }).textContent(), '并排');
    assert.equal(await page.getByTestId('status-secondary').textContent(), '同组 3 个版本（A → C）');
    assert.deepEqual(await currentRowText(page), ['gamma', 'GAMMA']);
    assert.equal(
      await page.getByRole('button', { name: '切换到版本 C' }).getAttribute('aria-pressed'),
      'true',
    );
    // The letter buttons choose the right version.
    await page.getByRole('button', { name: '切换到版本 B' }).click();
    assert.equal(await page.getByTestId('status-secondary').textContent(), '同组 3 个版本（A → B）');

    // The merged view of B against A names how C treats the same lines.
    await textViews.getByRole('radio', { name: '合并校对' }).click();
    await page.locator('.quillo-group-note').first().waitFor();
    assert.ok((await page.locator('.quillo-group-note').allTextContents()).includes('同组参照：C 改法相同'));
    assert.deepEqual(errors, []);
    await page.close();
  }

  // Long texts: their records carry the first lines only, the rows get theirs by range. The
  // current change far down is drawn with its text, find sees the last lines, and the merged
  // view shows them too.
  {
    const long = (name, edited) =>
      file(
        name,
        Array.from({ length: 5000 }, (_, i) =>
          i === 3000 && edited ? 'line 3000 edited' : i === 4990 ? 'needle near the end' : `line ${i}`,
        ),
      );
    const { page, errors } = await openWith([long('long-a.md', false), long('long-b.md', true)]);
    await stepperShows(page, '1 / 1');
    await page.locator('.quillo-sbs-row.is-current').waitFor();
    assert.deepEqual(await currentRowText(page), ['line 3000', 'line 3000 edited']);
    assert.deepEqual(
      await page.locator('.quillo-sbs-row.is-current .quillo-ln').allTextContents(),
      ['3001', '3001'],
    );
    await page.getByRole('button', { name: '差异内搜索（Ctrl+F）' }).click();
    const field = page.getByPlaceholder('搜索差异');
    await field.fill('needle near');
    await page.waitForFunction(() => document.querySelector('.quillo-find-count')?.textContent === '1 / 2');
    await field.press('Escape');
    await page.getByRole('radiogroup', { name: '文本视图' }).getByRole('radio', { name: '合并校对' }).click();
    await page.locator('.quillo-merged-change.is-current').waitFor();
    assert.deepEqual(await page.locator('.quillo-merged-change.is-current .quillo-text').allTextContents(), [
      'line 3000',
      'line 3000 edited',
    ]);
    assert.deepEqual(errors, []);
    await page.close();
  }

  // A generated Word pair: the document views and the redline paper with its current change.
  {
    const words = join(dirname(fileURLToPath(import.meta.url)), '..', 'fixtures', 'word');
    const { page, errors } = await openWith([join(words, 'edits_a.docx'), join(words, 'edits_b.docx')]);
    const views = page.getByRole('radiogroup', { name: '文档视图' });
    assert.deepEqual(await views.getByRole('radio').allTextContents(), ['原件对照', '合稿红线', '纯文本']);
    await views.getByRole('radio', { name: '合稿红线' }).click();
    const paper = page.getByRole('article', { name: '合稿红线' });
    await paper.waitFor();
    const total = (await page.locator('.quillo-stepper-text').textContent()).split(' / ')[1];
    assert.ok(Number(total) > 1, `redline changes: ${total}`);
    await stepperShows(page, `1 / ${total}`);
    assert.equal((await paper.locator('.quillo-rl-block.is-current').count()) > 0, true);
    await page.locator('body').press('Alt+ArrowDown');
    await stepperShows(page, `2 / ${total}`);
    assert.ok((await paper.locator('.quillo-rl-d, .quillo-rl-a').count()) > 0);
    // The redline has find but no options panel.
    assert.equal(await page.getByRole('button', { name: '比对选项' }).count(), 0);
    await page.getByRole('button', { name: '差异内搜索（Ctrl+F）' }).waitFor();
    await shoot(page, 'redline');
    assert.deepEqual(errors, []);
    await page.close();
  }
}, 'workspace e2e passed');
