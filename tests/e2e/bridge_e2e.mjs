// End to end in headless Chromium against quillo-bridge's loopback server: the built UI boots
// from the embedded table, and the page's own invoke client reaches the real dispatcher.
//   node bridge_e2e.mjs <quillo-bridge> <artifact dir> <version the build defines>
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import assert from 'node:assert/strict';
import { startE2e } from './harness.mjs';

const expectedVersion = process.argv[4];
assert.match(expectedVersion ?? '', /^\d+\.\d+\.\d+$/, 'the build passes its version');
const { url, browser, artifactDir, workFolder, run } = await startE2e();
const work = workFolder('e2e');
writeFileSync(join(work, 'notes.txt'), '第一行\nsecond line\n');
writeFileSync(join(work, 'empty.txt'), '');

await run(async () => {
  assert.match(url, /^http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]{32}$/);
  const page = await browser.newPage();
  const pageErrors = [];
  page.on('pageerror', (error) => pageErrors.push(String(error)));
  await page.goto(url);
  await page.getByRole('heading', { name: 'Quillo · 织痕' }).waitFor({ timeout: 15000 });
  assert.equal(await page.title(), 'Quillo · 织痕');
  // The version is a command like the others.
  await page.getByText(`版本 ${expectedVersion}`).waitFor({ timeout: 5000 });
  assert.match(await page.evaluate(() => document.documentElement.dataset.theme), /^(light|dark)$/);

  // Calls made by the page itself, with the token the page took from its address.
  const results = await page.evaluate(
    async ({ dir }) => {
      const token = new URLSearchParams(location.search).get('token');
      async function call(name, args) {
        const response = await fetch(`/invoke/${name}`, {
          method: 'POST',
          headers: { 'Content-Type': 'application/json', 'X-Quillo-Token': token },
          body: JSON.stringify(args),
        });
        const type = response.headers.get('Content-Type') ?? '';
        const body = type.startsWith('application/json')
          ? await response.json()
          : type.startsWith('application/octet-stream')
            ? Array.from(new Uint8Array(await response.arrayBuffer()))
            : await response.text();
        return { status: response.status, type, body };
      }
      return {
        read: await call('read_local_file', { path: `${dir}/notes.txt` }),
        empty: await call('read_local_file', { path: `${dir}/empty.txt` }),
        folder: await call('read_local_file', { path: dir }),
        kinds: await call('inspect_paths', { paths: [dir, `${dir}/notes.txt`] }),
        missingKey: await call('read_local_file', {}),
        badType: await call('inspect_paths', { paths: 'x' }),
        unknown: await call('no_such_command', {}),
        // Host facilities are rows of the same table: checked like any command, and refused
        // here, where there are no windows.
        hostNotObject: await call('open_dialog', [1]),
        hostBadField: await call('save_dialog', { filter: { extensions: ['txt', 2] } }),
        hostDesktopOnly: await call('open_dialog', {}),
      };
    },
    { dir: work },
  );
  assert.equal(Buffer.from(results.read.body).toString('utf8'), '第一行\nsecond line\n');
  assert.deepEqual(results.empty.body, []);
  assert.equal(results.folder.status, 400);
  assert.equal(results.folder.body, '无法读取文件：Is a directory (os error 21)');
  assert.deepEqual(results.kinds.body, ['directory', 'file']);
  assert.equal(results.missingKey.body, 'command read_local_file missing required key path');
  assert.equal(
    results.badType.body,
    'invalid args `paths` for command `inspect_paths`: invalid type: string "x", expected a sequence',
  );
  assert.equal(results.unknown.body, 'Command no_such_command not found');
  assert.equal(
    results.hostNotObject.body,
    'invalid args for command `open_dialog`: invalid type: sequence, expected a map',
  );
  assert.equal(
    results.hostBadField.body,
    'invalid args `filter` for command `save_dialog`: filter.extensions[1]: invalid type: integer `2`, expected a string',
  );
  assert.deepEqual([results.hostDesktopOnly.status, results.hostDesktopOnly.body], [400, '此功能仅在桌面应用中可用']);

  // Without the token nothing is answered, also not from a page of the same origin.
  const refused = await page.evaluate(async () => {
    const response = await fetch('/invoke/inspect_paths', { method: 'POST', body: '{"paths":[]}' });
    return response.status;
  });
  assert.equal(refused, 401);

  await page.screenshot({ path: join(artifactDir, 'bridge-home.png') });
  assert.deepEqual(pageErrors, []);
}, 'bridge e2e: ok');
