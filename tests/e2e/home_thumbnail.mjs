// End to end in headless Chromium against quillo-bridge: a Word file that carries its own
// preview picture shows that picture on its slot card; one without shows its first lines.
//   node home_thumbnail.mjs <quillo-bridge> <artifact dir>
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import assert from 'node:assert/strict';
import { hostDrop, openHome, startE2e } from './harness.mjs';

const fixtures = join(dirname(fileURLToPath(import.meta.url)), '..', 'fixtures', 'word');
const { url, browser, artifactDir, run } = await startE2e();

await run(async () => {
  // One file dropped waits in slot A, so its card stays on the home screen.
  async function cardFor(name) {
    const { page } = await openHome(browser, url);
    await hostDrop(page, [join(fixtures, name)], { x: 5, y: 5 });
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
}, 'home thumbnail: ok');
