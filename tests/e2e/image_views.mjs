// End to end in headless Chromium against quillo-bridge: a picture pair dropped by the host opens
// the image view; the statistics panel and the file sizes in the header; the curtain dragged by
// mouse and moved by keyboard, held 2 % from either edge; the split view; the pixel view showing
// the core's difference picture loaded from the served-image route (not through JSON), its
// colours read back from the page.
//   node image_views.mjs <quillo-bridge> <artifact dir>
import { mkdirSync, statSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import assert from 'node:assert/strict';
import { launchChromium, openComparison, startBridge } from './harness.mjs';

const [bridgePath, artifactDir] = process.argv.slice(2);
mkdirSync(artifactDir, { recursive: true });

// scripts/fixtures/make_image_pair.sh: 200×100 against 200×120, 4 200 of 24 000 pixels changed.
const fixtures = join(dirname(fileURLToPath(import.meta.url)), '../fixtures/images');
const before = join(fixtures, 'before.png');
const after = join(fixtures, 'after.png');

const { child, url } = await startBridge(bridgePath);
const browser = await launchChromium();
let failed = false;

const waitText = (page, selector, text) =>
  page.waitForFunction(([s, t]) => document.querySelector(s)?.textContent === t, [selector, text], {
    timeout: 10000,
  });

try {
  const { page, errors } = await openComparison(browser, url, [before, after]);
  const images = page.getByRole('radiogroup', { name: '图片视图' });
  assert.deepEqual(await images.getByRole('radio').allTextContents(), ['卷帘', '并排', '像素差异']);
  assert.equal(await images.getByRole('radio', { checked: true }).textContent(), '卷帘');

  // The statistics panel stands in for the change list, without the report foot.
  const sidebar = page.getByRole('complementary', { name: '审阅边栏' });
  await sidebar.getByRole('heading', { name: '视觉差异概况' }).waitFor({ timeout: 10000 });
  await waitText(page, '[data-testid="image-canvas"]', '200 × 120');
  await waitText(page, '[data-testid="image-share"]', '17.5%');
  assert.equal(await sidebar.getByRole('button', { name: '复制摘要' }).count(), 0);
  assert.deepEqual(await page.locator('.quillo-file-size').allTextContents(), [
    `${statSync(before).size} B`,
    `${statSync(after).size} B`,
  ]);

  // Curtain: the frame is the canvas itself here (narrower than 780 px and 72 % of the window).
  const frame = page.locator('.quillo-curtain');
  await frame.waitFor();
  const box = await frame.boundingBox();
  assert.deepEqual([box.width, box.height], [200, 120]);
  const slider = page.getByRole('slider', { name: '卷帘位置' });
  const position = async () => Number(await slider.getAttribute('aria-valuenow'));
  const clipWidth = () => page.locator('.quillo-curtain-left').evaluate((el) => el.getBoundingClientRect().width);
  assert.equal(await position(), 50);
  assert.equal(await clipWidth(), 100);

  const y = box.y + box.height / 2;
  await page.mouse.move(box.x + 150, y);
  await page.mouse.down();
  assert.equal(await position(), 75, 'pressing moves the slider to the pointer');
  await page.mouse.move(box.x + 190, y, { steps: 4 });
  assert.equal(await position(), 95, 'dragging follows the pointer');
  await page.mouse.move(box.x + 199.5, y);
  assert.equal(await position(), 98, 'held 2 % from the right edge');
  assert.equal(await clipWidth(), 196);
  await page.mouse.up();
  await page.mouse.move(box.x + 40, y);
  assert.equal(await position(), 98, 'released: moving no longer drags');
  await page.mouse.move(box.x + 0.5, y);
  await page.mouse.down();
  assert.equal(await position(), 2, 'held 2 % from the left edge');
  await page.mouse.up();

  await slider.focus();
  for (const [key, expected] of [
    ['End', 98],
    ['ArrowLeft', 97],
    ['Shift+ArrowLeft', 87],
    ['Home', 2],
    ['ArrowLeft', 2],
    ['ArrowRight', 3],
  ]) {
    await page.keyboard.press(key);
    assert.equal(await position(), expected, key);
  }
  await page.screenshot({ path: join(artifactDir, 'curtain.png') });

  // Split: both pictures at their own size, side by side.
  await images.getByRole('radio', { name: '并排' }).click();
  const split = page.locator('.quillo-image-split img');
  await page.waitForFunction(
    () => [...document.querySelectorAll('.quillo-image-split img')].every((img) => img.complete && img.naturalWidth),
    null,
    { timeout: 10000 },
  );
  assert.deepEqual(
    await split.evaluateAll((imgs) => imgs.map((img) => [img.naturalWidth, img.naturalHeight])),
    [
      [200, 100],
      [200, 120],
    ],
  );
  const [l, r] = await split.evaluateAll((imgs) => imgs.map((img) => img.getBoundingClientRect().toJSON()));
  assert.ok(l.right <= r.left, 'side by side');
  await page.screenshot({ path: join(artifactDir, 'split.png') });

  // Pixel: the difference picture, served by id, shown once loaded.
  await images.getByRole('radio', { name: '像素差异' }).click();
  const diff = page.locator('.quillo-pixel-diff');
  await page.waitForFunction(
    () => {
      const img = document.querySelector('.quillo-pixel-diff');
      return img?.complete && img.naturalWidth > 0 && getComputedStyle(img).visibility === 'visible';
    },
    null,
    { timeout: 10000 },
  );
  assert.match(new URL(await diff.evaluate((img) => img.src)).pathname, /^\/image\/[0-9a-f]{32}$/);
  // Colours read back: changed blue inside the block and in the added rows, a faded ramp elsewhere.
  const pixels = await diff.evaluate((img) => {
    const canvas = document.createElement('canvas');
    canvas.width = img.naturalWidth;
    canvas.height = img.naturalHeight;
    const context = canvas.getContext('2d');
    context.drawImage(img, 0, 0);
    const at = (x, y) => [...context.getImageData(x, y, 1, 1).data];
    return { size: [canvas.width, canvas.height], block: at(15, 15), added: at(100, 110), kept: at(100, 0) };
  });
  assert.deepEqual(pixels.size, [200, 120]);
  const near = (got, want, what) =>
    assert.ok(
      got.every((v, i) => Math.abs(v - want[i]) <= 2),
      `${what}: ${got} against ${want}`,
    );
  near(pixels.block, [55, 107, 240, 225], 'changed block');
  near(pixels.added, [55, 107, 240, 225], 'added rows');
  assert.equal(pixels.kept[3], 71, 'an unchanged opaque pixel keeps alpha 255 × 0.28');
  near(pixels.kept.slice(0, 3), [255, 0, 0], 'an unchanged pixel keeps its colour');
  await waitText(page, '[data-testid="image-share"]', '17.5%');
  await page.screenshot({ path: join(artifactDir, 'pixel.png') });

  assert.deepEqual(errors, []);
  await page.close();
} catch (error) {
  failed = true;
  console.error(error);
} finally {
  await browser.close();
  child.kill();
}
if (failed) process.exit(1);
console.log('image views e2e passed');
