// End to end in headless Chromium against quillo-bridge: two folders dropped by the host start
// the folder screen with the comparison's rows; the switch, pager, empty texts and an error
// with 重试 behave; a file pair opens the comparison and "返回文件夹" comes back to the same
// list at the same scroll position.
//   node folder_screen.mjs <quillo-bridge> <artifact dir>
import { writeFileSync, mkdirSync, renameSync } from 'node:fs';
import { join } from 'node:path';
import assert from 'node:assert/strict';
import { hostDrop, openHome, runPageScenarios, startE2e } from './harness.mjs';

const { url, browser, artifactDir, workFolder, run } = await startE2e();
const work = workFolder('folders');
function tree(name, files) {
  const root = join(work, name);
  mkdirSync(root, { recursive: true });
  for (const [path, text] of Object.entries(files)) {
    mkdirSync(join(root, path, '..'), { recursive: true });
    if (text !== null) writeFileSync(join(root, path), text);
  }
  return root;
}

// 150 changed files make two pages and a list long enough to scroll.
const bulk = (side) =>
  Object.fromEntries(
    Array.from({ length: 150 }, (_, i) => [
      `bulk/f${String(i).padStart(3, '0')}.txt`,
      `第 ${i} 行 ${side}\n`,
    ]),
  );
const left = tree('左侧', {
  'docs/a.txt': '第一行\n第二行\n',
  'same.txt': '相同\n',
  'only-left.txt': 'gone\n',
  ...bulk('old'),
});
const right = tree('右侧', {
  'docs/a.txt': '第一行\n第二行改\n',
  'same.txt': '相同\n',
  'only-right/n.txt': 'new\n',
  ...bulk('new'),
});
const emptyA = tree('emptyA', {});
const emptyB = tree('emptyB', {});
const twinA = tree('twinA', { 'x.txt': 'x\n' });
const twinB = tree('twinB', { 'x.txt': 'x\n' });
// A name that is not UTF-8 makes the comparison fail until it is renamed.
const badA = tree('badA', { 'k.txt': 'k\n' });
const badB = tree('badB', { 'k.txt': 'k2\n' });
const badName = Buffer.concat([Buffer.from(badB + '/'), Buffer.from([0x66, 0xff, 0x2e, 0x74])]);
writeFileSync(badName, 'bad\n');

async function dropFolders(page, paths) {
  await hostDrop(page, paths);
  await page.locator('[data-screen="folder"]').waitFor({ timeout: 10000 });
}

// Rendering after a click or an answer is asynchronous: read until the value is as expected.
async function eventually(read, expected, timeout = 10000) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await read();
    try {
      return assert.deepEqual(value, expected);
    } catch (error) {
      if (Date.now() > end) throw error;
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

const list = (page) => page.locator('main.quillo-folder');
const rowsOf = (page) =>
  page
    .locator('.quillo-folder-list li')
    .evaluateAll((items) =>
      items.map(
        (li) =>
          `${li.dataset.path} ${li.querySelector('.quillo-folder-status').textContent}${li.querySelector('button') ? ' ⇄' : ''}`,
      ),
    );
const counts = (page) =>
  page.locator('.quillo-folder-counts div').evaluateAll((lines) => lines.map((line) => line.textContent));
const onlyChanges = (page) => page.getByRole('main').getByRole('switch', { name: '只看改动' });

const scenarios = {
  async 'two dropped folders show their rows, counts, switch and pager'(page) {
    await dropFolders(page, [left, right]);
    assert.deepEqual(await page.locator('.quillo-folder-header .quillo-folder-name').allTextContents(), [
      'A左侧',
      'B右侧',
    ]);
    assert.equal(await page.getByTestId('status-primary').textContent(), '目录对比');
    assert.equal(await page.getByTestId('status-secondary').textContent(), '递归比较目录与文件内容');
    assert.equal(await page.locator('.quillo-format-badge').textContent(), '文件夹');
    await page.locator('.quillo-folder-list').waitFor({ timeout: 10000 });
    const rows = await rowsOf(page);
    // Component order, same rows hidden: "bulk" (a folder on both sides) is same, so hidden.
    assert.equal(rows.length, 100);
    assert.deepEqual(rows.slice(0, 2), ['bulk/f000.txt 修改 ⇄', 'bulk/f001.txt 修改 ⇄']);
    assert.deepEqual(await counts(page), ['新增2', '删除1', '修改151', '相同3']);
    await eventually(() => page.getByTestId('folder-page').textContent(), '1 / 2');
    const tooltip = await page
      .locator('li[data-path="bulk/f000.txt"] .quillo-folder-path')
      .getAttribute('title');
    assert.equal(tooltip, `${right}/bulk/f000.txt`);

    await page.getByRole('button', { name: '下一页' }).click();
    await eventually(() => page.getByTestId('folder-page').textContent(), '2 / 2');
    assert.deepEqual(await rowsOf(page), [
      ...Array.from({ length: 50 }, (_, i) => `bulk/f${100 + i}.txt 修改 ⇄`),
      'docs/a.txt 修改 ⇄',
      'only-left.txt 删除',
      'only-right 新增',
      'only-right/n.txt 新增',
    ]);
    const removedTip = await page
      .locator('li[data-path="only-left.txt"] .quillo-folder-path')
      .getAttribute('title');
    assert.equal(removedTip, `${left}/only-left.txt`);

    await onlyChanges(page).click();
    await eventually(() => page.getByTestId('folder-page').textContent(), '1 / 2');
    await eventually(async () => (await rowsOf(page)).slice(0, 2), ['bulk 相同', 'bulk/f000.txt 修改 ⇄']);
    await page.screenshot({ path: join(artifactDir, 'folder-screen.png') });
  },

  async 'a file pair opens the comparison and 返回文件夹 restores the list and its scroll position'(page) {
    await dropFolders(page, [left, right]);
    await page.locator('.quillo-folder-list').waitFor({ timeout: 10000 });
    await page.getByRole('button', { name: '下一页' }).click();
    await eventually(() => list(page).evaluate((element) => element.scrollTop), 0);
    // Scroll so that the row to open is in view: clicking it then scrolls nothing.
    await list(page).evaluate((element) => {
      const row = element.querySelector('li[data-path="docs/a.txt"]');
      element.scrollTop = row.offsetTop - 300;
    });
    const saved = await list(page).evaluate((element) => element.scrollTop);
    assert.ok(saved > 500, `the list scrolls (${saved})`);
    await page.locator('li[data-path="docs/a.txt"] button').click();
    await page.locator('[data-screen="compare"]').waitFor({ timeout: 10000 });
    await eventually(() => page.getByTestId('status-secondary').textContent(), '同组 2 个版本（A → B）');
    await eventually(async () => /第二行改/.test(await page.locator('.quillo-body').textContent()), true);
    await page.getByRole('button', { name: '返回文件夹' }).click();
    await page.locator('[data-screen="folder"]').waitFor();
    await eventually(() => page.getByTestId('folder-page').textContent(), '2 / 2');
    await eventually(() => list(page).evaluate((element) => element.scrollTop), saved);
    assert.equal(await page.locator('li[data-path="docs/a.txt"] button').isEnabled(), true);
  },

  async 'two empty folders, and two identical ones'(page) {
    await dropFolders(page, [emptyA, emptyB]);
    await page.getByText('两个文件夹均为空').waitFor({ timeout: 10000 });
    await page.getByRole('button', { name: '返回' }).click();
    await page.locator('[data-screen="home"]').waitFor();
    await page.keyboard.press('Control+n');
    await dropFolders(page, [twinA, twinB]);
    await page.getByText('已比较的项目全部相同').waitFor({ timeout: 10000 });
    await onlyChanges(page).click();
    await eventually(() => rowsOf(page), ['x.txt 相同 ⇄']);
  },

  async 'a failing comparison shows its message and 重试 runs it again'(page) {
    await dropFolders(page, [badA, badB]);
    const alert = page.getByRole('alert');
    await alert.waitFor({ timeout: 10000 });
    assert.equal(await alert.locator('span').textContent(), '无法完整读取文件夹：文件名无法转换为 UTF-8');
    renameSync(badName, join(badB, 'fixed.t'));
    await alert.getByRole('button', { name: '重试' }).click();
    await page.locator('.quillo-folder-list').waitFor({ timeout: 10000 });
    assert.deepEqual(await rowsOf(page), ['fixed.t 新增', 'k.txt 修改 ⇄']);
  },
};

await run(
  () =>
    runPageScenarios(
      scenarios,
      () => openHome(browser, url),
      (index) => join(artifactDir, `folder-failure-${index}.png`),
    ),
  'folder screen e2e passed',
);
