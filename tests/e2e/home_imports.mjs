// End to end in headless Chromium against quillo-bridge: files dropped by the host (as the
// desktop host delivers them, through the page's host-event entry) fill the lettered slots,
// refusals show their exact texts, and a valid pair starts the comparison.
//   node home_imports.mjs <quillo-bridge> <artifact dir>
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import assert from 'node:assert/strict';
import { hostDrop, openHome, runPageScenarios, startE2e } from './harness.mjs';

const { url, browser, artifactDir, workFolder, run } = await startE2e();
const work = workFolder('home');
const file = (name, text) => {
  writeFileSync(join(work, name), text);
  return join(work, name);
};
const [a, b, c, b2] = ['a', 'b', 'c', 'b2'].map((n) => file(`${n}.txt`, `第一行 ${n}\nsecond ${n}\n`));
const six = [1, 2, 3, 4, 5, 6].map((n) => file(`six${n}.txt`, `${n}\n`));
// A 1×1 PNG, and one whose signature is right but whose data is not a picture.
const dot = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==',
  'base64',
);
const goodPng = file('dot.png', dot);
const brokenPng = file('broken.png', Buffer.concat([dot.subarray(0, 16), Buffer.from('not a picture')]));

async function centreOf(page, selector) {
  const box = await page.locator(selector).boundingBox();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

const status = async (page) => ({
  primary: await page.getByTestId('status-primary').textContent(),
  secondary: await page.getByTestId('status-secondary').textContent(),
  hint: (await page.getByTestId('status-hint').count())
    ? await page.getByTestId('status-hint').textContent()
    : null,
});

// The compare screen names its versions in the pickers (two versions) or the overview header.
const versionNames = (page) => page.locator('.quillo-picker-name, .quillo-ov-version-name').allTextContents();

async function dialogText(page) {
  const dialog = page.getByRole('alertdialog');
  await dialog.waitFor({ timeout: 10000 });
  assert.equal(await dialog.getByRole('heading').textContent(), '无法导入');
  return dialog.locator('.quillo-dialog-message').textContent();
}

const scenarios = {
  async 'three dropped files fill A–C and start the overview'(page) {
    assert.deepEqual(await status(page), {
      primary: '就绪 · 单窗口专注一组比较',
      secondary: '本机读取与比较',
      hint: null,
    });
    await hostDrop(page, [a, b, c]);
    await page.locator('[data-screen="compare"]').waitFor({ timeout: 10000 });
    assert.deepEqual(await versionNames(page), ['a.txt', 'b.txt', 'c.txt']);
    assert.deepEqual(await status(page), {
      primary: '自动识别：纯文本',
      secondary: '多版本总览 · 基准 A',
      hint: '点版本名查看两份稿件',
    });
    assert.equal(await page.getByRole('button', { name: '追加版本' }).count(), 1);
    assert.equal(await page.locator('.quillo-format-badge').textContent(), '纯文本');
    await page.screenshot({ path: join(artifactDir, 'home-compare.png') });
  },

  async 'six files are refused and nothing is placed'(page) {
    await hostDrop(page, six);
    assert.equal(await dialogText(page), '一组最多比较 5 个版本');
    await page.getByRole('button', { name: '返回' }).click();
    await page.getByRole('alertdialog').waitFor({ state: 'detached' });
    assert.equal(await page.locator('[data-slot-index][data-filled="true"]').count(), 0);
  },

  async 'a drop on B waits for A, and a drop on B of a full pair replaces B'(page) {
    await hostDrop(page, [b], await centreOf(page, '[data-slot-index="1"]'));
    await page.locator('[data-slot-index="1"][data-filled="true"]').waitFor();
    assert.equal(await page.locator('[data-slot-index="0"]').getAttribute('data-filled'), 'false');
    await page.screenshot({ path: join(artifactDir, 'home-slot-b.png') });
    await hostDrop(page, [a], await centreOf(page, '[data-slot-index="0"]'));
    await page.locator('[data-screen="compare"]').waitFor({ timeout: 10000 });
    assert.deepEqual(await versionNames(page), ['a.txt', 'b.txt']);
    assert.equal((await status(page)).secondary, '同组 2 个版本（A → B）');
    await page.getByRole('button', { name: '返回' }).click();
    await page.locator('[data-screen="home"]').waitFor();
    await hostDrop(page, [b2], await centreOf(page, '[data-slot-index="1"]'));
    await page.locator('[data-screen="compare"]').waitFor({ timeout: 10000 });
    assert.deepEqual(await versionNames(page), ['a.txt', 'b2.txt']);
  },

  async 'an unreadable second file fails the whole import'(page) {
    await hostDrop(page, [goodPng, brokenPng]);
    assert.equal(await dialogText(page), '「broken.png」无法解码为图片，请确认格式受支持且文件完整。');
    await page.getByRole('button', { name: '返回' }).click();
    assert.equal(await page.locator('[data-slot-index][data-filled="true"]').count(), 0);
    assert.equal(await page.locator('[data-screen="home"]').count(), 1);
  },

  async 'pasted JSON text fills slot A as 粘贴文本 A.json'(page) {
    await page.evaluate(() => {
      const data = new DataTransfer();
      data.setData('text/plain', '{"name": "织痕"}');
      document.body.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true }));
    });
    const slotA = page.locator('[data-slot-index="0"][data-filled="true"]');
    await slotA.waitFor({ timeout: 10000 });
    assert.equal(await slotA.locator('.quillo-slot-name').getAttribute('data-full-text'), '粘贴文本 A.json');
    assert.match(await slotA.locator('.quillo-slot-meta').textContent(), /^JSON · \d+ B$/);
    assert.equal(await slotA.getByRole('button', { name: '替换版本 A 文件' }).count(), 1);
    assert.equal(await slotA.getByRole('img', { name: '内容缩略图 · 粘贴文本 A.json' }).count(), 1);
  },

  async 'Linux key names: the home sidebar, the settings tooltip and the status bar'(page) {
    const shortcuts = page.locator('.quillo-shortcuts > div');
    const pairs = await shortcuts.evaluateAll((rows) =>
      rows.map((row) => [row.querySelector('dt').textContent, row.querySelector('kbd').textContent]),
    );
    assert.deepEqual(pairs, [
      ['打开文件', 'Ctrl+O'],
      ['粘贴文本或文件', 'Ctrl+V'],
      ['新比较', 'Ctrl+N'],
      ['偏好设置', 'Ctrl+,'],
    ]);
    await page.getByRole('button', { name: '偏好设置' }).hover();
    await page.getByRole('tooltip').waitFor({ timeout: 5000 });
    assert.equal(await page.getByRole('tooltip').textContent(), '偏好设置（Ctrl+,）');
    await hostDrop(page, [a, b]);
    await page.locator('[data-screen="compare"]').waitFor({ timeout: 10000 });
    assert.equal((await status(page)).hint, 'Alt+↑ / Alt+↓ 跳转改动');
    assert.equal(await page.getByRole('button', { name: '差异内搜索（Ctrl+F）' }).count(), 1);
  },

  async 'back, resume and Ctrl+N; narrow windows hide the name and then the hint'(page) {
    await hostDrop(page, [a, b]);
    await page.locator('[data-screen="compare"]').waitFor({ timeout: 10000 });
    await page.getByRole('button', { name: '返回' }).click();
    await page.locator('[data-screen="home"]').waitFor();
    assert.equal(await page.locator('[data-slot-index][data-filled="true"]').count(), 2);
    await page.getByRole('button', { name: '继续比较' }).click();
    await page.locator('[data-screen="compare"]').waitFor();
    assert.deepEqual(await versionNames(page), ['a.txt', 'b.txt']);

    const brand = page.getByRole('heading', { name: 'Quillo · 织痕' });
    await page.setViewportSize({ width: 1000, height: 700 });
    await brand.waitFor({ state: 'detached' });
    assert.equal((await status(page)).hint, 'Alt+↑ / Alt+↓ 跳转改动');
    await page.setViewportSize({ width: 700, height: 700 });
    await page.getByTestId('status-hint').waitFor({ state: 'detached' });

    await page.keyboard.press('Control+n');
    await page.locator('[data-screen="home"]').waitFor();
    assert.equal(await page.locator('[data-slot-index][data-filled="true"]').count(), 0);
    await brand.waitFor();
  },

  async 'a folder next to a file is refused before reading'(page) {
    await hostDrop(page, [a, work]);
    assert.equal(await dialogText(page), '文件和文件夹无法互比，请替换为同一类型');
  },
};

await run(
  () =>
    runPageScenarios(
      scenarios,
      () => openHome(browser, url),
      (index) => join(artifactDir, `home-failure-${index}.png`),
    ),
  'home imports e2e passed',
);
