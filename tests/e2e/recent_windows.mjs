// End to end in headless Chromium against quillo-bridge, with two pages of one browser context
// standing in for two windows of the app (they share storage, its change events and named
// locks): a comparison recorded in one appears in the other, both recording at once loses
// nothing, removals and clearing reach the other window, and the built-in samples open
// without being recorded, the sample pair with its eight changes.
//   node recent_windows.mjs <quillo-bridge> <artifact dir>
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import assert from 'node:assert/strict';
import { hostDrop, openHome, runScenarios, startE2e } from './harness.mjs';
import { sampleTexts } from '../sample_texts.mjs';

const { url, browser, artifactDir, workFolder, run } = await startE2e();
const KEY = 'quillo.recent.v1';

const work = workFolder('recent');
const file = (name) => {
  writeFileSync(join(work, name), `第一行 ${name}\nsecond ${name}\n`);
  return join(work, name);
};

const context = await browser.newContext({
  viewport: { width: 1320, height: 900 },
});
// Each window's page errors, collected as they come.
const errors = [];

async function openWindow() {
  const opened = await openHome(context, url);
  errors.push(opened.errors);
  return opened.page;
}

async function dropPair(page, paths) {
  await hostDrop(page, paths);
  await page.locator('[data-screen="compare"]').waitFor({ timeout: 10000 });
}

async function newComparison(page) {
  await page.keyboard.press('Control+n');
  await page.locator('[data-screen="home"]').waitFor({ timeout: 5000 });
}

const stored = (page) => page.evaluate((key) => JSON.parse(localStorage.getItem(key) ?? '[]'), KEY);
const rowTitles = (page) =>
  page.locator('.quillo-recent-title').evaluateAll((els) => els.map((e) => e.title));

// Waits for `count` rows; on a timeout says what each window shows and holds.
async function waitForRows(page, count) {
  try {
    await page.waitForFunction((n) => document.querySelectorAll('.quillo-recent-row').length === n, count, {
      timeout: 10000,
    });
  } catch (error) {
    const seen = [];
    for (const [name, other] of [['one', windowOne], ['two', windowTwo]])
      seen.push(`window ${name}: rows ${JSON.stringify(await rowTitles(other))}, stored ${JSON.stringify((await stored(other)).map((e) => e.title))}`);
    throw new Error(`expected ${count} recent rows\n${seen.join('\n')}`, { cause: error });
  }
}

const windowOne = await openWindow();
const windowTwo = await openWindow();

const scenarios = {
  async 'a comparison recorded in one window appears in the other'() {
    await dropPair(windowOne, [file('a.txt'), file('b.txt')]);
    await waitForRows(windowTwo, 1);
    assert.deepEqual(await rowTitles(windowTwo), ['a.txt ⇄ b.txt']);
    // Served by the bridge the page is not the desktop app, so paths cannot be read again.
    assert.equal(await windowTwo.locator('.quillo-recent-meta').textContent(), '文本 · 刚刚 · 需重新选择');
    assert.equal(await windowTwo.getByRole('button', { name: '删除记录 a.txt ⇄ b.txt' }).count(), 1);
    // A mode change records the same comparison again: still one entry, with the new view.
    await windowOne.getByRole('radio', { name: '合并校对' }).click();
    await windowTwo.waitForFunction((key) => JSON.parse(localStorage.getItem(key))[0].view === 'uni', KEY);
    const [entry] = await stored(windowTwo);
    assert.deepEqual(entry.selection, { left: 0, right: 1, base: 0 });
    assert.equal((await stored(windowTwo)).length, 1);
    await newComparison(windowOne);
  },

  async 'two windows recording at once lose nothing'() {
    const rounds = 4;
    for (let round = 0; round < rounds; round++) {
      await Promise.all(
        [windowOne, windowTwo].map(async (page, w) => {
          if ((await page.locator('[data-screen="home"]').count()) === 0) await newComparison(page);
          await dropPair(page, [file(`r${round}w${w}-x.txt`), file(`r${round}w${w}-y.txt`)]);
        }),
      );
    }
    const expected = 1 + 2 * rounds;
    await newComparison(windowOne);
    await newComparison(windowTwo);
    await waitForRows(windowOne, expected);
    await waitForRows(windowTwo, expected);
    const titles = (await stored(windowOne)).map((e) => e.title);
    assert.equal(new Set(titles).size, expected);
    for (let round = 0; round < rounds; round++)
      for (const w of [0, 1]) assert.ok(titles.includes(`r${round}w${w}-x.txt ⇄ r${round}w${w}-y.txt`));
    assert.deepEqual(await rowTitles(windowOne), titles);
    assert.deepEqual(await rowTitles(windowTwo), titles);
  },

  async 'removing and clearing reach the other window'() {
    const before = await rowTitles(windowOne);
    await windowTwo.getByRole('button', { name: `删除记录 ${before[0]}` }).click();
    await waitForRows(windowOne, before.length - 1);
    assert.deepEqual(await rowTitles(windowOne), before.slice(1));
    await windowOne.getByRole('button', { name: '清空历史' }).click();
    await waitForRows(windowTwo, 0);
    assert.equal(await windowTwo.getByRole('heading', { name: '最近比较' }).count(), 0);
    assert.deepEqual(await stored(windowTwo), []);
  },

  async 'the samples open without being recorded, the pair with its eight changes'() {
    const samples = windowOne.getByRole('region', { name: '示例比较' });
    assert.deepEqual(
      await samples.locator('.quillo-sample').evaluateAll((els) => els.map((e) => e.textContent)),
      ['方案初稿.md 等 4 个版本4 个版本', '方案初稿.md → Claude 改写.md8 处改动'],
    );
    await samples.getByRole('button', { name: /Claude 改写\.md/ }).click();
    await windowOne.locator('[data-screen="compare"]').waitFor({ timeout: 10000 });
    assert.equal(await windowOne.getByTestId('status-secondary').textContent(), '同组 2 个版本（A → B）');
    await windowOne.waitForFunction(() =>
      /\/ \d+$/.test(document.querySelector('.quillo-stepper-text')?.textContent ?? ''),
    );
    assert.match(await windowOne.locator('.quillo-stepper-text').textContent(), / \/ 8$/);
    await windowOne.screenshot({
      path: join(artifactDir, 'recent-sample-pair.png'),
    });

    await newComparison(windowOne);
    await samples.getByRole('button', { name: /等 4 个版本/ }).click();
    await windowOne.locator('[data-screen="compare"]').waitFor({ timeout: 10000 });
    assert.equal(await windowOne.getByTestId('status-secondary').textContent(), '多版本总览 · 基准 A');
    // Neither preset was recorded, in this window or the other.
    assert.deepEqual(await stored(windowOne), []);
    assert.equal(await windowTwo.locator('.quillo-recent-row').count(), 0);

    // The core's own count for the sample pair, asked through the page's connection.
    const { FIRST_TEXT, SECOND_TEXT, THIRD_TEXT, FOURTH_TEXT } = await sampleTexts();
    const ask = (name, args) =>
      windowOne.evaluate(
        async ({ name, args }) => {
          const token = sessionStorage.getItem('quillo.bridge.token');
          const response = await fetch(`/invoke/${name}`, {
            method: 'POST',
            headers: {
              'Content-Type': 'application/json',
              'X-Quillo-Token': token,
            },
            body: JSON.stringify(args),
          });
          return response.json();
        },
        { name, args },
      );
    const diff = await ask('align_versions', {
      left: { id: 'sample-v1', lines: FIRST_TEXT },
      right: { id: 'sample-v2', lines: SECOND_TEXT },
      options: { ignoreSpace: false, ignoreCase: false },
    });
    assert.equal(diff.changes.length, 8);
    const texts = [FIRST_TEXT, SECOND_TEXT, THIRD_TEXT, FOURTH_TEXT];
    const overview = await ask('build_overview', {
      versions: texts.map((lines, i) => ({ id: `sample-v${i + 1}`, lines })),
      baseId: 'sample-v1',
    });
    // The overview of all four counts each rewrite's changes against the first text as the
    // pair comparison does.
    assert.deepEqual(overview.otherIds, ['sample-v2', 'sample-v3', 'sample-v4']);
    for (const [i, lines] of texts.entries()) {
      if (i === 0) continue;
      const pair = await ask('align_versions', {
        left: { id: 'sample-v1', lines: FIRST_TEXT },
        right: { id: `sample-v${i + 1}`, lines },
        options: { ignoreSpace: false, ignoreCase: false },
      });
      assert.equal(overview.perVersionChangeCount[`sample-v${i + 1}`], pair.changes.length);
    }
  },
};

await run(async () => {
  await runScenarios(scenarios, async (index) => {
    await windowOne.screenshot({ path: join(artifactDir, `recent-failure-${index}-one.png`) });
    await windowTwo.screenshot({ path: join(artifactDir, `recent-failure-${index}-two.png`) });
  });
  assert.deepEqual(errors.flat(), []);
}, 'recent windows e2e passed');
