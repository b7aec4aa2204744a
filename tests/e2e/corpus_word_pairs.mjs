// End to end in headless Chromium against quillo-bridge, on real Word pairs from the external
// corpus (not part of the repository; skipped without it): the redline paper of a pair whose
// paragraphs and a table were removed, and the rendered originals of a document whose sentence
// changed and whose headers and footers were added.
//   node corpus_word_pairs.mjs <quillo-bridge> <artifact dir>
import { join } from 'node:path';
import assert from 'node:assert/strict';
import { corpusOrSkip, openComparison, originalPane, originalsDrawn, startE2e } from './harness.mjs';

const docx = join(corpusOrSkip(), 'docx');
const { url, browser, artifactDir, run } = await startE2e();
const openWith = (names) =>
  openComparison(
    browser,
    url,
    names.map((name) => join(docx, name)),
  );
const changeCount = async (page) =>
  Number((await page.locator('.quillo-stepper-text').textContent()).split(' / ')[1]);

await run(async () => {
  {
    const { page, errors } = await openWith(['Bug54771a.docx', 'Bug54771b.docx']);
    await page.getByRole('radiogroup', { name: '文档视图' }).getByRole('radio', { name: '合稿红线' }).click();
    const paper = page.getByRole('article', { name: '合稿红线' });
    await paper.waitFor();
    const total = await changeCount(page);
    assert.ok(total > 1, `redline changes: ${total}`);
    assert.ok((await paper.locator('.quillo-rl-block.is-current').count()) > 0);
    await page.locator('body').press('Alt+ArrowDown');
    await page.waitForFunction(
      (t) => document.querySelector('.quillo-stepper-text')?.textContent === t,
      `2 / ${total}`,
      { timeout: 5000 },
    );
    assert.ok((await paper.locator('.quillo-rl-d, .quillo-rl-a').count()) > 0);
    await page.screenshot({ path: join(artifactDir, 'corpus-redline.png') });
    assert.deepEqual(errors, []);
    await page.close();
  }
  {
    const { page, errors } = await openWith(['NoHeadFoot.docx', 'ThreeColHeadFoot.docx']);
    await originalsDrawn(page, 'NoHeadFoot.docx', 'ThreeColHeadFoot.docx');
    const total = await changeCount(page);
    assert.ok(total >= 1, `changes: ${total}`);
    for (const side of ['before', 'after']) {
      assert.ok((await page.locator(`${originalPane(side)} .quillo-mark`).count()) >= 1, `${side} marks`);
      const inline = await page.evaluate(
        (sel) =>
          Array.from(
            document.querySelector(`${sel} iframe`).contentDocument.querySelectorAll('[data-quillo-inline]'),
            (m) => m.textContent,
          ),
        originalPane(side),
      );
      assert.ok(inline.length >= 1 && inline.every((t) => t.length > 0), `${side} inline: ${inline}`);
    }
    assert.equal(await page.getByText('无法绘制此文档，可打开原件核对').count(), 0);
    await page.screenshot({ path: join(artifactDir, 'corpus-originals.png') });
    assert.deepEqual(errors, []);
    await page.close();
  }
}, 'corpus Word pairs passed');
