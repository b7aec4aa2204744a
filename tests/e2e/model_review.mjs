// End to end in headless Chromium against quillo-bridge, with a stand-in model server on
// 127.0.0.1 reached through the bridge's post_model: an explanation of the current change, the
// same change answered from the shared cache in a second window, request failures shown as
// their messages, a batch cancelled while its first pair runs, a disagreement summary of four
// versions whose citation selects its overview row, the current cell of a table explained, the
// settings dialog's connection test and cache clearing, and the sidebar's preset picker
// switching the connection of every window.
//   node model_review.mjs <quillo-bridge> <artifact dir>
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { openComparison, runScenarios, startE2e } from './harness.mjs';
import { startFakeModel } from './fake_model.mjs';

const { url, browser, artifactDir, workFolder, onFinish, run } = await startE2e();
const model = await startFakeModel();
onFinish(model.close);
const work = workFolder('model');
const file = (name, lines) => {
  writeFileSync(join(work, name), lines.join('\n') + '\n');
  return join(work, name);
};

const context = await browser.newContext({ viewport: { width: 1320, height: 800 } });
// A local connection without a key, as the settings store it, and a spare one speaking the
// chat completions protocol to the same stand-in.
const SETTINGS = 'quillo.settings.v1';
const settings = {
  schema: 2,
  revision: 1,
  activeId: 'local',
  presets: [
    { id: 'local', name: '本机模型', provider: 'ollama', baseUrl: model.base, model: 'stand-in', hasKey: false },
    { id: 'spare', name: '备用模型', provider: 'openai', baseUrl: `${model.base}/v1`, model: 'stand-in-2', hasKey: false },
  ],
};
await context.addInitScript((text) => {
  if (!localStorage.getItem('quillo.settings.v1')) localStorage.setItem('quillo.settings.v1', text);
}, JSON.stringify(settings));

const pages = [];
const open = async (paths) => {
  const { page, errors } = await openComparison(context, url, paths);
  pages.push(page);
  return { page, errors };
};
const card = (page) => page.locator('.quillo-card.is-current');
const stored = async (page) => JSON.parse(await page.evaluate((key) => localStorage.getItem(key), SETTINGS));
const openSettings = async (page) => {
  await page.keyboard.press('Control+Comma');
  const dialog = page.getByRole('dialog', { name: '偏好设置' });
  await dialog.waitFor({ timeout: 5000 });
  return dialog;
};

await run(async () => {
  await runScenarios(
    {
      'explains the current change through the local connection': async () => {
        const a = file('a.md', ['# 标题', '收入 100 万', 'keep']);
        const b = file('b.md', ['# 标题', '收入 120 万', 'keep']);
        const { page, errors } = await open([a, b]);
        await card(page).getByRole('button', { name: '解读这处' }).click();
        await card(page).getByText('校对参考 · 仅供参考').waitFor();
        await card(page).getByText('核对原始数据').waitFor();
        assert.equal(model.requests.length, 1);
        const [request] = model.requests;
        assert.equal(request.path, '/api/chat');
        assert.equal(request.headers.authorization, undefined);
        assert.equal(request.body.model, 'stand-in');
        assert.equal(request.body.messages[0].role, 'system');
        assert.equal(request.body.messages[1].content, '原文：\n收入 100 万\n修订：\n收入 120 万');

        // Closing shows the tag beside the link; a second window finds the answer cached.
        await card(page).getByRole('button', { name: '收起解读' }).click();
        await card(page).locator('.quillo-explain-tag', { hasText: '数据变更' }).waitFor();
        const second = await open([a, b]);
        await card(second.page).getByRole('button', { name: '解读这处' }).click();
        await card(second.page).getByText('已缓存 · 仅供参考').waitFor();
        assert.equal(model.requests.length, 1);
        // Asking again bypasses the cache.
        await card(second.page).getByRole('button', { name: '重新解读' }).click();
        await card(second.page).getByText('校对参考 · 仅供参考').waitFor();
        assert.equal(model.requests.length, 2);
        // The exported report carries the cached explanation as the item's note.
        const download = second.page.waitForEvent('download');
        await second.page.getByRole('button', { name: '导出审阅报告' }).click();
        await second.page.getByRole('menuitem', { name: 'Markdown（.md）' }).click();
        const saved = join(work, 'report.md');
        await (await download).saveAs(saved);
        assert.match(readFileSync(saved, 'utf8'), /数据变更\n实质影响 · 模拟解读/);
        assert.deepEqual([...errors, ...second.errors], []);
      },

      'shows request failures as their messages': async () => {
        for (const [marker, message] of [
          ['#status 401', 'HTTP 401 · 认证失败，请核对 API Key 和认证方式'],
          ['#status 429', 'HTTP 429 · 请求限流或配额不足，请稍后重试'],
          ['#status 500', 'HTTP 500 · 请检查模型服务'],
          ['#garbled', '接口返回了非 JSON 内容，请核对接口路径'],
        ]) {
          const a = file('f1.md', ['x', `old ${marker}`]);
          const b = file('f2.md', ['x', `new ${marker}`]);
          const { page } = await open([a, b]);
          await card(page).getByRole('button', { name: '解读这处' }).click();
          await card(page).locator('.quillo-explain-error', { hasText: message }).waitFor();
        }
      },

      'cancels a batch after the running pair': async () => {
        const before = model.requests.length;
        const left = Array.from({ length: 8 }, (_, i) => `line ${i} #slow`);
        const right = left.map((line, i) => (i % 2 === 0 ? `${line} changed` : line));
        const { page } = await open([file('b1.md', left), file('b2.md', right)]);
        await page.getByRole('button', { name: '批量语义归类' }).click();
        await page.getByText('共 4 处改动，0 处已命中缓存。将向「本机模型」发送 4 份不同的改动摘录。').waitFor();
        await page.getByRole('button', { name: '确认并开始' }).click();
        await page.getByText('0 / 4 处已归类').waitFor();
        await page.getByRole('button', { name: '取消' }).click();
        await page.getByText('已取消 · ').waitFor({ timeout: 10000 });
        assert.equal(model.requests.length - before, 2);
      },

      'summarises where four versions disagree': async () => {
        const base = ['# 方案', '第一条', '第二条', '第三条'];
        const paths = [
          file('v1.md', base),
          file('v2.md', ['# 方案', '第一条改', '第二条', '第三条']),
          file('v3.md', ['# 方案', '第一条', '第二条', '第三条删改']),
          file('v4.md', ['# 方案', '第一条另改', '第二条', '第三条']),
        ];
        const { page } = await open(paths);
        await page.getByText('2 / 2 处改动摘录').waitFor();
        // The summary names its connection through the preset picker.
        await page.locator('.quillo-summary').getByRole('button', { name: '切换模型连接，当前为本机模型' }).waitFor();
        await page.getByRole('button', { name: '汇总版本分歧' }).click();
        await page.getByText('模拟分歧结论').waitFor();
        const request = model.requests.at(-1);
        assert.match(request.body.messages[0].content, /^你是多版本校对助手/);
        assert.equal(JSON.parse(request.body.messages[1].content).versions.join(), 'B,C,D');
        // Only the cited row that was sent becomes a link.
        await page.locator('.quillo-summary-refs').getByRole('button', { name: '第 2 行' }).click();
        await page.getByText('第 2 行 · 多版本对照').waitFor();
        assert.equal(await page.locator('.quillo-summary-refs button').count(), 1);
      },

      'explains the current cell of a table pair with the values as shown': async () => {
        const { page, errors } = await open([file('c1.csv', ['名称,数量', '苹果,2']), file('c2.csv', ['名称,数量', '苹果,3'])]);
        const cell = page.locator('.quillo-cell-card');
        await cell.waitFor({ timeout: 10000 });
        const [before, after] = await cell.locator('.quillo-cell-side-value').allTextContents();
        assert.deepEqual([before, after], ['文本 · 2', '文本 · 3']);
        const count = model.requests.length;
        await cell.getByRole('button', { name: '解读这处' }).click();
        await cell.getByText('校对参考 · 仅供参考').waitFor();
        assert.equal(model.requests.length, count + 1);
        assert.equal(model.requests.at(-1).body.messages[1].content, `原文：\n${before}\n修订：\n${after}`);
        // Closed, the tag stays beside the link; opened again, the answer is the held one.
        await cell.getByRole('button', { name: '收起解读' }).click();
        await cell.locator('.quillo-explain-tag', { hasText: '数据变更' }).waitFor();
        await cell.getByRole('button', { name: '解读这处' }).click();
        await cell.getByText('已缓存 · 仅供参考').waitFor();
        assert.equal(model.requests.length, count + 1);
        // The report's cell item carries the explanation as its note.
        const download = page.waitForEvent('download');
        await page.getByRole('button', { name: '导出审阅报告' }).click();
        await page.getByRole('menuitem', { name: 'Markdown（.md）' }).click();
        const saved = join(work, 'cells.md');
        await (await download).saveAs(saved);
        assert.match(readFileSync(saved, 'utf8'), /数据变更\n实质影响 · 模拟解读/);
        assert.deepEqual(errors, []);
      },

      'tests the connection as edited in the settings dialog, without saving it': async () => {
        const { page, errors } = await open([file('t1.md', ['甲']), file('t2.md', ['乙'])]);
        const dialog = await openSettings(page);
        const status = dialog.getByTestId('connection-test');
        const count = model.requests.length;
        await dialog.getByLabel(/^API Key/).fill('sk-probe');
        await dialog.getByRole('button', { name: '测试连接' }).click();
        await status.filter({ hasText: '连接成功 · 模型已回复' }).waitFor({ timeout: 5000 });
        assert.equal(model.requests.length, count + 1);
        const probe = model.requests.at(-1);
        assert.equal(probe.path, '/api/chat');
        assert.equal(probe.headers.authorization, 'Bearer sk-probe');
        assert.deepEqual(probe.body, {
          model: 'stand-in',
          messages: [{ role: 'user', content: 'Reply with OK.' }],
          stream: false,
        });

        // An edit of the connection drops the result; the refusal shows as its message.
        await dialog.getByLabel('模型名称', { exact: true }).fill('stand-in #status 401');
        assert.equal(await status.textContent(), '');
        await dialog.getByRole('button', { name: '测试连接' }).click();
        await status.filter({ hasText: 'HTTP 401 · 认证失败，请核对 API Key 和认证方式' }).waitFor({ timeout: 5000 });
        await page.keyboard.press('Escape');
        await dialog.waitFor({ state: 'detached', timeout: 5000 });
        const kept = await stored(page);
        assert.equal(kept.presets[0].model, 'stand-in');
        assert.ok(!JSON.stringify(kept).includes('sk-probe'));
        assert.deepEqual(errors, []);
      },

      'clearing the explanation cache sends the next explanation again, in every window': async () => {
        const a = file('k1.md', ['x', '价格 10 元']);
        const b = file('k2.md', ['x', '价格 12 元']);
        const { page, errors } = await open([a, b]);
        const other = await open([a, b]);
        await card(page).getByRole('button', { name: '解读这处' }).click();
        await card(page).getByText('校对参考 · 仅供参考').waitFor();
        await card(other.page).getByRole('button', { name: '解读这处' }).click();
        await card(other.page).getByText('已缓存 · 仅供参考').waitFor();
        const count = model.requests.length;

        const dialog = await openSettings(page);
        await dialog.getByRole('button', { name: '清空解读缓存' }).click();
        await page.getByText('已清空解读缓存', { exact: true }).waitFor({ timeout: 5000 });
        await page.keyboard.press('Escape');
        await dialog.waitFor({ state: 'detached', timeout: 5000 });
        // Both windows dropped what they showed; asking again reaches the server once.
        await card(other.page).getByRole('button', { name: '解读这处' }).waitFor({ timeout: 5000 });
        await card(page).getByRole('button', { name: '解读这处' }).click();
        await card(page).getByText('校对参考 · 仅供参考').waitFor();
        assert.equal(model.requests.length, count + 1);
        await card(other.page).getByRole('button', { name: '解读这处' }).click();
        await card(other.page).getByText('已缓存 · 仅供参考').waitFor();
        assert.equal(model.requests.length, count + 1);
        assert.deepEqual([...errors, ...other.errors], []);
      },

      'the sidebar picker switches the connection of every window': async () => {
        const a = file('p1.md', ['x', '期限 3 天']);
        const b = file('p2.md', ['x', '期限 5 天']);
        const { page, errors } = await open([a, b]);
        const other = await open([a, b]);
        await page.getByRole('button', { name: '切换模型连接，当前为本机模型' }).click();
        assert.deepEqual(
          await page.getByRole('menuitemradio').evaluateAll((items) =>
            items.map((item) => [item.getAttribute('aria-checked'), item.textContent]),
          ),
          [
            ['true', '✓本机模型stand-in'],
            ['false', '备用模型stand-in-2'],
          ],
        );
        await page.getByRole('menuitemradio', { name: /备用模型/ }).click();
        await page.getByRole('button', { name: '切换模型连接，当前为备用模型' }).waitFor({ timeout: 5000 });
        assert.equal((await stored(page)).activeId, 'spare');
        // The other window follows without a reload, and its next request goes to the spare one.
        await other.page.getByRole('button', { name: '切换模型连接，当前为备用模型' }).waitFor({ timeout: 5000 });
        await card(other.page).getByRole('button', { name: '解读这处' }).click();
        await card(other.page).getByText('校对参考 · 仅供参考').waitFor();
        const request = model.requests.at(-1);
        assert.equal(request.path, '/v1/chat/completions');
        assert.equal(request.body.model, 'stand-in-2');
        assert.deepEqual([...errors, ...other.errors], []);
      },
    },
    async (index) => {
      for (const [i, page] of pages.entries()) {
        await page.screenshot({ path: join(artifactDir, `model-${index}-${i}.png`) }).catch(() => {});
      }
    },
  );
}, 'model review end to end passed');
