// End to end in headless Chromium against quillo-bridge: a Word file that carries its own
// preview picture shows that picture on its slot card; one without shows its first lines.
//   node home_thumbnail.mjs <quillo-bridge> <artifact dir>
import { mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import assert from 'node:assert/strict';
import { launchChromium, startBridge } from './harness.mjs';

const [bridgePath, artifactDir] = process.argv.slice(2);
const fixtures = join(dirname(fileURLToPath(import.meta.url)), '..', 'fixtures', 'word');
mkdirSync(artifactDir, { recursive: true });

const { child, url } = await startBridge(bridgePath);
const browser = await launchChromium();

let failed = false;
try {
  // One file dropped waits in slot A, so its card stays on the home screen.
  async function cardFor(name) {
    const page = await browser.newPage({ viewport: { width: 1320, height: 800 } });
    await page.goto(url);
    await page.getByRole('heading', { name: '放入版本开始比较' }).waitFor({ timeout: 15000 });
    await page.evaluate(
      (paths) => window.__quilloHostEvent('quillo://drag-drop', { paths, position: { x: 5, y: 5 }, scaleFactor: 1 }),
      [join(fixtures, name)],
    );
    const card = page.getByRole('img', { name: `内容缩略图 · ${name}` });
    await card.waitFor({ timeout: 15000 });
    return { page, card };
  }

  const withPicture = await cardFor('thumbnail.docx');
  await withPicture.page.waitForFunction(
    () => [...document.querySelectorAll('img.quillo-thumbnail')].some((img) => img.naturalWidth > 0),
    null,
    { timeout: 10000 },
  );
  assert.equal(await withPicture.card.evaluate((element) => element.tagName), 'IMG');
  await withPicture.page.screenshot({ path: join(artifactDir, 'home-thumbnail.png') });

  const withoutPicture = await cardFor('edits_a.docx');
  assert.equal(await withoutPicture.card.evaluate((element) => element.tagName), 'DIV');
  assert.ok((await withoutPicture.card.textContent()).length > 0);
  console.log('home thumbnail: ok');
} catch (error) {
  failed = true;
  console.error(error);
} finally {
  await browser.close();
  child.kill();
}
process.exit(failed ? 1 : 0);
