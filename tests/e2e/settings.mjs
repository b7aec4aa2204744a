// End to end in headless Chromium against quillo-bridge (run with its own keyring): presets
// added, edited, activated and deleted with a key that lands in the keyring and never in
// storage; default views that a new comparison opens in; the theme button and the dark
// preference; a second window seeing a save without reloading; and the update check against
// a loopback download page (newer, equal, malformed, unreachable).
//   keyring_session.sh node settings.mjs <quillo-bridge> <artifact dir>
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { hostDrop, openHome, runScenarios, startE2e } from './harness.mjs';

// The download page the bridge reads: its answer is chosen by each scenario.
let pageAnswer = { status: 200, body: '' };
const ranges = [];
const pageServer = createServer((request, response) => {
  ranges.push([request.headers.range, request.headers.cookie, request.headers.referer]);
  response.writeHead(pageAnswer.status, { 'Content-Type': 'text/html; charset=utf-8' });
  response.end(pageAnswer.body);
});
await new Promise((resolve) => pageServer.listen(0, '127.0.0.1', resolve));
const pageUrl = `http://127.0.0.1:${pageServer.address().port}/quillo/`;
process.env.QUILLO_DOWNLOAD_PAGE = pageUrl;
// The system's HTTP client reaches the loopback page past any proxy the environment names.
process.env.no_proxy = '127.0.0.1,localhost';

const { url, token, browser, artifactDir, workFolder, onFinish, run } = await startE2e();
onFinish(() => pageServer.close());
const SETTINGS = 'quillo.settings.v1';

// A command of the bridge, called as the page calls it.
async function invoke(name, args = {}) {
  const response = await fetch(new URL(`/invoke/${name}`, url), {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'X-Quillo-Token': token },
    body: JSON.stringify(args),
  });
  const text = await response.text();
  if (!response.ok) throw new Error(text);
  return JSON.parse(text);
}

const context = await browser.newContext({ viewport: { width: 1320, height: 900 } });
const errors = [];
async function openWindow() {
  const opened = await openHome(context, url);
  errors.push(opened.errors);
  return opened.page;
}
const stored = (page) => page.evaluate((key) => localStorage.getItem(key) ?? '', SETTINGS);
const dialog = (page) => page.getByRole('dialog', { name: '偏好设置' });
const toast = (page, text) => page.getByText(text, { exact: true }).waitFor({ timeout: 5000 });

async function openSettings(page, how = 'shortcut') {
  if (how === 'shortcut') await page.keyboard.press('Control+Comma');
  else await page.getByRole('button', { name: '偏好设置' }).click();
  await dialog(page).waitFor({ timeout: 5000 });
}

async function saveSettings(page) {
  await dialog(page).getByRole('button', { name: '保存设置' }).click();
  await dialog(page).waitFor({ state: 'detached', timeout: 5000 });
  await toast(page, '偏好设置已保存');
}

const field = (page, label) => dialog(page).getByLabel(label, { exact: true });

const work = workFolder('settings');
const textFile = (name, body) => {
  writeFileSync(join(work, name), body);
  return join(work, name);
};

const main = await openWindow();
let customId = '';

await run(
  () =>
    runScenarios(
      {
        'a custom connection with a key: the key reaches the keyring, never storage': async () => {
          await openSettings(main, 'button');
          await dialog(main).getByRole('button', { name: '添加自定义连接' }).click();
          await field(main, '接口地址（Base URL）').fill('http://127.0.0.1:9/v1');
          await field(main, '模型名称').fill('e2e-model');
          const key = field(main, 'API Key');
          assert.equal(await key.getAttribute('placeholder'), '未保存，可重新填写');
          await key.fill('sk-e2e-secret');
          await saveSettings(main);
          const text = await stored(main);
          assert.ok(!text.includes('sk-e2e-secret'), text);
          const settings = JSON.parse(text);
          const custom = settings.presets.find((p) => p.name === '自定义连接');
          assert.ok(custom, text);
          customId = custom.id;
          assert.equal(settings.activeId, customId);
          assert.equal(custom.hasKey, true);
          assert.equal(await invoke('read_preset_secret', { id: customId }), 'sk-e2e-secret');
        },

        'editing keeps the stored key out of the field; Enter saves; Escape leaves unsaved': async () => {
          await openSettings(main);
          assert.equal(await field(main, 'API Key').inputValue(), '');
          assert.equal(await field(main, 'API Key').getAttribute('placeholder'), '已保存 · 输入以替换');
          await field(main, '模型名称').fill('e2e-model-2');
          await field(main, '模型名称').press('Enter');
          await dialog(main).waitFor({ state: 'detached', timeout: 5000 });
          await toast(main, '偏好设置已保存');
          assert.equal(JSON.parse(await stored(main)).presets.find((p) => p.id === customId).model, 'e2e-model-2');

          await openSettings(main);
          await field(main, '模型名称').fill('not saved');
          await main.keyboard.press('Escape');
          await dialog(main).waitFor({ state: 'detached', timeout: 5000 });
          assert.equal(JSON.parse(await stored(main)).presets.find((p) => p.id === customId).model, 'e2e-model-2');
        },

        'a query in the base URL is refused in the dialog foot': async () => {
          await openSettings(main);
          await field(main, '接口地址（Base URL）').fill('http://127.0.0.1:9/v1?key=sk');
          await dialog(main).getByRole('button', { name: '保存设置' }).click();
          await dialog(main)
            .getByRole('alert')
            .filter({ hasText: '请填写 HTTP(S) 接口地址，密钥请填在 API Key 一栏' })
            .waitFor({ timeout: 5000 });
          await dialog(main).getByRole('button', { name: '取消' }).click();
          await dialog(main).waitFor({ state: 'detached', timeout: 5000 });
        },

        'activating another connection, then deleting the custom one deletes its key': async () => {
          await openSettings(main);
          await field(main, '当前连接').selectOption({ label: 'Claude · claude-sonnet-4-5' });
          await saveSettings(main);
          assert.equal(JSON.parse(await stored(main)).activeId, 'legacy-claude');

          await openSettings(main);
          await field(main, '当前连接').selectOption(customId);
          await dialog(main).getByText('高级设置').click();
          await dialog(main).getByRole('button', { name: '删除此连接' }).click();
          await saveSettings(main);
          const settings = JSON.parse(await stored(main));
          assert.deepEqual(
            settings.presets.map((p) => p.id),
            ['legacy-claude', 'legacy-openai', 'legacy-ollama'],
          );
          assert.equal(settings.activeId, 'legacy-claude');
          assert.equal(await invoke('read_preset_secret', { id: customId }), '');
        },

        'default views: a new text pair opens merged, a table in row-number view': async () => {
          await openSettings(main);
          await dialog(main).getByRole('tab', { name: '默认视图' }).click();
          await dialog(main).getByRole('radiogroup', { name: '文本默认视图' }).getByRole('radio', { name: '合并校对' }).click();
          await dialog(main).getByRole('radiogroup', { name: '表格默认视图' }).getByRole('radio', { name: '按行号' }).click();
          await saveSettings(main);
          assert.deepEqual(JSON.parse(await stored(main)).defaultViews, {
            text: 'uni',
            document: 'original',
            table: 'address',
            image: 'curtain',
          });
          const page = await openWindow();
          await hostDrop(page, [textFile('a.txt', '一\n二\n'), textFile('b.txt', '一\n三\n')]);
          const textSwitch = page.getByRole('radiogroup', { name: '文本视图' });
          await textSwitch.waitFor({ timeout: 10000 });
          assert.equal(await textSwitch.getByRole('radio', { checked: true }).textContent(), '合并校对');
          await page.keyboard.press('Control+n');
          await hostDrop(page, [textFile('a.csv', 'k,v\n1,2\n'), textFile('b.csv', 'k,v\n1,3\n')]);
          const tableSwitch = page.getByRole('radiogroup', { name: '表格视图' });
          await tableSwitch.waitFor({ timeout: 10000 });
          assert.equal(await tableSwitch.getByRole('radio', { checked: true }).textContent(), '按行号');
          await page.close();
        },

        'the theme button cycles the stored theme; "system" follows the dark preference live; another window follows':
          async () => {
            const other = await openWindow();
            const button = main.getByTestId('theme-button');
            const theme = (page) => page.evaluate(() => document.documentElement.dataset.theme);
            await main.emulateMedia({ colorScheme: 'light' });
            assert.equal(await button.textContent(), '外观：跟随系统（浅色）');
            await main.emulateMedia({ colorScheme: 'dark' });
            await main.waitForFunction(() => document.documentElement.dataset.theme === 'dark');
            assert.equal(await button.textContent(), '外观：跟随系统（深色）');

            await button.click();
            await toast(main, '偏好设置已保存');
            assert.equal(await button.textContent(), '外观：浅色');
            assert.equal(await theme(main), 'light');
            // The other window reads the change from storage without reloading.
            const otherButton = other.getByTestId('theme-button');
            await otherButton.filter({ hasText: '外观：浅色' }).waitFor({ timeout: 5000 });

            await button.click();
            await main.waitForFunction(() => document.documentElement.dataset.theme === 'dark');
            assert.equal(await button.textContent(), '外观：深色');
            // The other window saves from the revision it received: nothing is refused or lost.
            await otherButton.filter({ hasText: '外观：深色' }).waitFor({ timeout: 5000 });
            assert.equal(await theme(other), 'dark');
            await otherButton.click();
            await toast(other, '偏好设置已保存');
            await button.filter({ hasText: '外观：跟随系统（深色）' }).waitFor({ timeout: 5000 });
            const settings = JSON.parse(await stored(main));
            assert.equal(settings.theme, 'system');
            assert.equal(settings.revision, 8);
            await other.close();
          },

        'the update check against the download page': async () => {
          const current = await invoke('version');
          assert.match(current, /^\d+\.\d+\.\d+$/);
          const cases = [
            [200, '<meta name="quillo-version" content="999.0.0">', `发现新版本 999.0.0，当前版本 ${current}`, true],
            [206, `<meta name="quillo-version" content="${current}">`, `已是最新版本 ${current}`, false],
            [200, '<meta name="quillo-version" content="01.2.3">', '无法识别官网发布的版本，请查看下载页', true],
            [200, '<a href="/quillo/downloads/quillo_999.1.0_amd64.deb">deb</a>', `发现新版本 999.1.0，当前版本 ${current}`, true],
            [503, 'down', '官网暂时不可用，请稍后重试', true],
          ];
          await openSettings(main);
          await dialog(main).getByRole('tab', { name: '外观' }).click();
          const result = main.getByTestId('update-result');
          const checkButton = dialog(main).getByRole('button', { name: '检查更新' });
          for (const [status, body, text, offer] of cases) {
            pageAnswer = { status, body };
            await checkButton.click();
            await main.waitForFunction(
              () => {
                const shown = document.querySelector('[data-testid="update-result"]')?.textContent;
                const idle = [...document.querySelectorAll('button')].some((b) => b.textContent === '检查更新' && !b.disabled);
                return shown && idle;
              },
              null,
              { timeout: 15000 },
            );
            assert.equal(await result.textContent(), text);
            assert.equal(await dialog(main).getByRole('button', { name: '打开官网下载页' }).count(), offer ? 1 : 0);
          }
          assert.ok(ranges.every(([range, cookie, referer]) => range === 'bytes=0-131071' && !cookie && !referer));

          pageServer.close();
          await new Promise((resolve) => setTimeout(resolve, 200));
          await checkButton.click();
          await result.filter({ hasText: '无法连接官网，请检查网络后重试' }).waitFor({ timeout: 15000 });
          assert.equal(await dialog(main).getByRole('button', { name: '打开官网下载页' }).count(), 1);
          await main.keyboard.press('Escape');
        },
      },
      (index) => main.screenshot({ path: join(artifactDir, `settings-${index}.png`) }),
    ).then(() => assert.deepEqual(errors.flat(), [])),
  'settings e2e passed',
);
