// End to end in headless Chromium against quillo-bridge: Word pairs in the rendered original
// view. Generated pairs check the marks character by character (one word, a whole part after a
// line break, a tab drawn as another white space), the insertion that scrolls the left pane to
// the paragraph after it, anchored scrolling, re-marking without redrawing, the theme's mark
// colours and the frame's isolation (real documents: corpus_word_pairs.mjs). Screenshots go to
// the artifact directory.
//   node word_originals.mjs <quillo-bridge> <artifact dir>
import { createServer } from 'node:http';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import assert from 'node:assert/strict';
import { openComparison, originalPane, originalsDrawn, startE2e } from './harness.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const fixture = (name) => join(here, '..', 'fixtures', 'word', name);

const POLICY =
  "default-src 'none'; img-src data: blob:; font-src data: blob:; style-src 'unsafe-inline'; " +
  "base-uri 'none'; form-action 'none'";

// Any request reaching this server came from a frame that should have loaded nothing.
let outsideRequests = 0;
const outside = createServer((_, response) => {
  outsideRequests++;
  response.end('x');
});
await new Promise((resolve) => outside.listen(0, '127.0.0.1', resolve));
const outsideUrl = `http://127.0.0.1:${outside.address().port}`;

const { url, browser, artifactDir, onFinish, run } = await startE2e();
onFinish(() => outside.close());

const openWith = (paths) => openComparison(browser, url, paths);

const pane = originalPane;
const drawn = originalsDrawn;

// The inline-marked text of the drawn paragraph containing `containing`, mark by mark, and the
// paragraph's text before the first mark.
const inlineMarks = (page, side, containing) =>
  page.evaluate(
    ({ sel, containing }) => {
      const doc = document.querySelector(`${sel} iframe`).contentDocument;
      const p = Array.from(doc.querySelectorAll('article p')).find((e) => e.textContent.includes(containing));
      if (!p) return null;
      const marks = Array.from(p.querySelectorAll('[data-quillo-inline]'));
      let before = '';
      if (marks.length) {
        const range = doc.createRange();
        range.setStart(p, 0);
        range.setEndBefore(marks[0]);
        before = range.toString();
      }
      return { marks: marks.map((m) => m.textContent), before };
    },
    { sel: pane(side), containing },
  );

const markLabels = (page, side) =>
  page
    .locator(`${pane(side)} .quillo-mark`)
    .evaluateAll((marks) => marks.map((m) => m.getAttribute('aria-label')));

// Top of a drawn paragraph relative to its pane's visible top, in CSS pixels of the window.
const paragraphTop = (page, side, text) =>
  page.evaluate(
    ({ sel, text }) => {
      const paneEl = document.querySelector(sel);
      const frame = paneEl.querySelector('iframe');
      const p = Array.from(frame.contentDocument.querySelectorAll('article p')).find(
        (e) => e.textContent === text,
      );
      return (
        frame.getBoundingClientRect().top + p.getBoundingClientRect().top - paneEl.getBoundingClientRect().top
      );
    },
    { sel: pane(side), text },
  );

// A point on the drawn page of a pane that no mark covers, in window coordinates.
const pointInFrame = (page, sel) =>
  page.evaluate((sel) => {
    const frame = document.querySelector(`${sel} iframe`);
    const paneBox = document.querySelector(sel).getBoundingClientRect();
    const box = frame.getBoundingClientRect();
    for (let y = Math.max(box.top, paneBox.top) + 20; y < Math.min(box.bottom, paneBox.bottom); y += 10)
      for (let x = box.left + 20; x < box.right - 20; x += 20)
        if (document.elementFromPoint(x, y) === frame) return { x, y };
    return null;
  }, sel);

const stepperShows = (page, text) =>
  page.waitForFunction((t) => document.querySelector('.quillo-stepper-text')?.textContent === t, text, {
    timeout: 5000,
  });

async function shoot(page, name) {
  for (const scheme of ['light', 'dark']) {
    await page.emulateMedia({ colorScheme: scheme });
    await page.waitForFunction((s) => document.documentElement.dataset.theme === s, scheme);
    await page.screenshot({ path: join(artifactDir, `word-${name}-${scheme}.png`) });
  }
  await page.emulateMedia({ colorScheme: 'light' });
}

await run(async () => {
  // The generated pair: marks, clicks, the insertion, scrolling together, theme colours.
  {
    const { page, errors } = await openWith([fixture('edits_a.docx'), fixture('edits_b.docx')]);
    const views = page.getByRole('radiogroup', { name: '文档视图' });
    assert.equal(await views.getByRole('radio', { checked: true }).textContent(), '原件对照');
    await page.getByRole('region', { name: '左侧原件' }).waitFor();
    await page.getByRole('region', { name: '右侧原件' }).waitFor();
    await drawn(page, 'edits_a.docx', 'edits_b.docx');
    await stepperShows(page, '1 / 5');

    // The frame: sandbox without scripts, its own content policy, no body margin, its title;
    // pages as in the document (a last-rendered page break starts a second page).
    const frame = await page.evaluate((sel) => {
      const f = document.querySelector(`${sel} iframe`);
      const doc = f.contentDocument;
      return {
        sandbox: f.getAttribute('sandbox'),
        policy: doc.querySelector('meta[http-equiv="Content-Security-Policy"]')?.content,
        margin: getComputedStyle(doc.body).margin,
        title: doc.title,
        pages: doc.querySelectorAll('section.docx').length,
        // The whole drawing shows in the frame, which is just as tall: the pane scrolls, the
        // frame does not. The first page is scaled down to the frame's width less 4 px.
        lastPageInside:
          doc.querySelector('section.docx:last-of-type').getBoundingClientRect().bottom <= f.clientHeight,
        spareHeight:
          f.clientHeight - Math.ceil(doc.querySelector('.docx-wrapper').getBoundingClientRect().bottom),
        pageWidthLeft: Math.round(
          f.clientWidth - doc.querySelector('section.docx').getBoundingClientRect().width,
        ),
        overflow: getComputedStyle(doc.documentElement).overflow,
      };
    }, pane('before'));
    assert.deepEqual(frame, {
      sandbox: 'allow-same-origin',
      policy: POLICY,
      margin: '0px',
      title: 'edits_a.docx 排版预览',
      pages: 2,
      lastPageInside: true,
      spareHeight: 1,
      pageWidthLeft: 4,
      overflow: 'hidden',
    });

    // Marks character by character: the one changed word; the whole replaced part after the
    // line break (the first part untouched); the name after a tab, which the page draws as an
    // em space while the extracted line holds a tab.
    const cases = [
      ['before', 'quick', ['brown'], 'The quick '],
      ['after', 'quick', ['red'], 'The quick '],
      ['before', 'First part', 'apples and pears', 'First part stays'],
      ['after', 'First part', '完全替换的第二部分', 'First part stays'],
      ['before', 'Owner', 'AlanSmith', 'Owner:\u2003'],
      ['after', 'Owner', 'BeatriceNg', 'Owner:\u2003'],
      // The second piece of a paragraph split by a page break still gets its marks.
      ['before', 'on the second', 'continues', ' and '],
      ['after', 'over the second', 'carriesover', ' and '],
    ];
    for (const [side, containing, expected, before] of cases) {
      const got = await inlineMarks(page, side, containing);
      const marked = Array.isArray(expected)
        ? got.marks
        : got.marks.join('').replace(/\s+/g, expected.includes(' ') ? ' ' : '');
      assert.deepEqual(marked, expected, `${side} ${containing}: ${JSON.stringify(got)}`);
      assert.equal(got.before, before, `${side} ${containing}: text before the first mark`);
    }
    // Unchanged paragraphs carry no inline mark.
    assert.deepEqual((await inlineMarks(page, 'before', 'Quarterly')).marks, []);

    // Overlay marks: one per changed line drawn; the insertion has no line on the left.
    assert.deepEqual(await markLabels(page, 'before'), [
      '原文第 2 行改动',
      '原文第 4 行改动',
      '原文第 6 行改动',
      '原文第 47 行改动',
    ]);
    const rightLabels = await markLabels(page, 'after');
    assert.equal(rightLabels.length, 7);
    assert.ok(rightLabels.includes('修订第 78 行改动'), rightLabels.join());
    assert.equal(
      await page.locator(`${pane('before')} .quillo-mark[aria-current="true"]`).getAttribute('aria-label'),
      '原文第 2 行改动',
    );
    await shoot(page, 'pair');

    // Clicking a mark selects its change.
    await page.getByRole('button', { name: '修订第 4 行改动' }).click();
    await stepperShows(page, '2 / 5');
    assert.equal(
      await page.locator(`${pane('after')} .quillo-mark.is-current`).getAttribute('aria-label'),
      '修订第 4 行改动',
    );

    // The insertion: the left pane shows the paragraph after the insertion point.
    for (let i = 0; i < 3; i++) await page.locator('body').press('Alt+ArrowDown');
    await stepperShows(page, '5 / 5');
    await page.waitForFunction((sel) => document.querySelector(sel).scrollTop > 0, pane('before'));
    const leftHeight = await page.locator(pane('before')).evaluate((e) => e.clientHeight);
    const after = await paragraphTop(page, 'before', 'Paragraph after the insertion point.');
    assert.ok(after >= 0 && after < leftHeight, `paragraph after the insertion at ${after} of ${leftHeight}`);
    assert.equal(await page.locator(`${pane('before')} .quillo-mark.is-current`).count(), 0);
    await page.screenshot({ path: join(artifactDir, 'word-insertion.png') });

    // Scrolling together: the left pane brought to a paragraph below the insertion puts the
    // same paragraph of the right pane at the same height, though three paragraphs were
    // inserted above it there.
    const target = 'Filler paragraph 80 keeps the pages long enough to scroll.';
    await page
      .locator(pane('before'))
      .evaluate((e, delta) => (e.scrollTop += delta), (await paragraphTop(page, 'before', target)) - 100);
    await page.waitForTimeout(300);
    const leftTop = await paragraphTop(page, 'before', target);
    const rightTop = await paragraphTop(page, 'after', target);
    assert.ok(Math.abs(leftTop - 100) <= 2, `left paragraph at ${leftTop}`);
    assert.ok(Math.abs(rightTop - leftTop) <= 2, `right ${rightTop} vs left ${leftTop}`);

    // With the switch off the right pane stays.
    const sync = page.getByRole('switch', { name: '左右同步滚动' });
    assert.equal(await sync.isChecked(), true);
    await sync.uncheck();
    const rightBefore = await page.locator(pane('after')).evaluate((e) => e.scrollTop);
    await page.locator(pane('before')).evaluate((e) => (e.scrollTop = 0));
    await page.waitForTimeout(300);
    assert.equal(await page.locator(pane('after')).evaluate((e) => e.scrollTop), rightBefore);
    await sync.check();

    // The theme recolours the inline marks: deletion colours left, addition colours right.
    const inlineColours = () =>
      page.evaluate(
        (sels) =>
          sels.map((sel) => {
            const doc = document.querySelector(`${sel} iframe`).contentDocument;
            const mark = doc.querySelector('[data-quillo-inline]');
            const style = doc.defaultView.getComputedStyle(mark);
            return [style.backgroundColor, style.color, style.textDecorationLine];
          }),
        [pane('before'), pane('after')],
      );
    assert.deepEqual(await inlineColours(), [
      ['rgb(244, 197, 200)', 'rgb(114, 26, 34)', 'line-through'],
      ['rgb(197, 231, 207)', 'rgb(15, 68, 37)', 'underline'],
    ]);
    await page.emulateMedia({ colorScheme: 'dark' });
    await page.waitForFunction(() => document.documentElement.dataset.theme === 'dark');
    assert.deepEqual(await inlineColours(), [
      ['rgb(79, 35, 40)', 'rgb(255, 210, 214)', 'line-through'],
      ['rgb(33, 69, 48)', 'rgb(193, 245, 214)', 'underline'],
    ]);
    await page.emulateMedia({ colorScheme: 'light' });

    // After a click on the drawn page the focus is in the frame, and the window's shortcuts
    // still work: Alt+↑ steps back, Ctrl+N starts a new comparison.
    const spot = await pointInFrame(page, pane('before'));
    await page.mouse.click(spot.x, spot.y);
    assert.equal(await page.evaluate(() => document.activeElement?.tagName), 'IFRAME');
    await page.keyboard.press('Alt+ArrowUp');
    await stepperShows(page, '4 / 5');
    await page.keyboard.press('Alt+ArrowDown');
    await stepperShows(page, '5 / 5');

    // The original-file buttons name their side and file.
    const openLeft = page.getByRole('button', { name: '快速查看原件 · 左侧 edits_a.docx' });
    assert.equal(await openLeft.getAttribute('title'), `快速查看原件 · ${fixture('edits_a.docx')}`);

    // The page fits its pane at the usual window widths: the first page is the frame's width
    // less 4 px, and neither the frame nor the page reaches past the pane.
    for (const width of [1000, 1320, 1800]) {
      await page.setViewportSize({ width, height: 800 });
      await page.waitForTimeout(400);
      for (const side of ['before', 'after']) {
        const fit = await page.evaluate((sel) => {
          const paneEl = document.querySelector(sel);
          const frame = paneEl.querySelector('iframe');
          const pageBox = frame.contentDocument.querySelector('section.docx').getBoundingClientRect();
          const frameBox = frame.getBoundingClientRect();
          const paneBox = paneEl.getBoundingClientRect();
          // The page's edges against the pane's visible width, in window pixels.
          return {
            room: Math.round(frame.clientWidth - pageBox.width),
            left: Math.round(frameBox.left + pageBox.left - (paneBox.left + paneEl.clientLeft)),
            right: Math.round(
              paneBox.left + paneEl.clientLeft + paneEl.clientWidth - (frameBox.left + pageBox.right),
            ),
            paneOverflow: paneEl.scrollWidth - paneEl.clientWidth,
          };
        }, pane(side));
        assert.deepEqual(fit, { room: 4, left: 2, right: 2, paneOverflow: 0 }, `${side} at ${width}`);
      }
    }
    await page.setViewportSize({ width: 1320, height: 800 });

    const focus = await pointInFrame(page, pane('after'));
    await page.mouse.click(focus.x, focus.y);
    await page.keyboard.press('Control+n');
    await page.getByRole('heading', { name: '放入版本开始比较' }).waitFor({ timeout: 5000 });
    assert.deepEqual(errors, []);
    await page.close();
  }

  // Content controls around a block, a run, a table row and a table cell are drawn, and so is
  // the changed word inside the cell control; symbol-font bullets and a w:sym character are
  // drawn as the characters they stand for.
  {
    const { page, errors } = await openWith([fixture('controls_a.docx'), fixture('controls_b.docx')]);
    await drawn(page, 'controls_a.docx', 'controls_b.docx');
    await stepperShows(page, '1 / 1');
    for (const side of ['before', 'after']) {
      const text = await page.evaluate(
        (sel) => document.querySelector(`${sel} iframe`).contentDocument.querySelector('article').textContent,
        pane(side),
      );
      for (const expected of [
        'Block control paragraph.',
        'Nested control paragraph.',
        'Before the control inside the run control and after it.',
        'Row control first cell',
        'Row control second cell',
        side === 'before' ? 'Cell control text' : 'Cell control words',
        'Plain cell beside it',
        'Checked: \u2713',
      ])
        assert.ok(text.includes(expected), `${side}: "${expected}" not drawn in ${JSON.stringify(text)}`);
      assert.ok(!/[\uf000-\uf0ff]/.test(text), `${side}: a symbol-font character is left`);
    }
    assert.deepEqual(await inlineMarks(page, 'before', 'Cell control'), { marks: ['text'], before: 'Cell control ' });
    assert.deepEqual(await inlineMarks(page, 'after', 'Cell control'), { marks: ['words'], before: 'Cell control ' });
    assert.deepEqual(await markLabels(page, 'after'), ['修订第 7 行改动']);
    const bullets = await page.evaluate((sel) => {
      const doc = document.querySelector(`${sel} iframe`).contentDocument;
      return Array.from(doc.querySelectorAll('article p'))
        .filter((p) => p.textContent.startsWith('Bullet level'))
        .map((p) => {
          const before = doc.defaultView.getComputedStyle(p, '::before');
          // The content is the bullet and the tab after it (written as the escape \9).
          const bullet = before.content.replace(/^"|"$/g, '').replace(/\\9\s*$/, '');
          return [bullet, /symbol|wingdings/i.test(before.fontFamily)];
        });
    }, pane('before'));
    assert.deepEqual(bullets, [
      ['\u2022', false],
      ['\u25aa', false],
      ['\u27a2', false],
      ['\u2756', false],
      ['\u2713', false],
    ]);
    await shoot(page, 'controls');
    assert.deepEqual(errors, []);
    await page.close();
  }

  // Three versions: choosing another right version re-marks the left drawing in place.
  {
    const { page, errors } = await openWith([
      fixture('edits_a.docx'),
      fixture('edits_b.docx'),
      fixture('edits_c.docx'),
    ]);
    await drawn(page, 'edits_a.docx', 'edits_b.docx');
    await page.evaluate((sel) => {
      document.querySelector(`${sel} iframe`).contentDocument.body.dataset.drawing = 'first';
    }, pane('before'));
    await page.getByRole('button', { name: '切换到版本 C' }).click();
    await drawn(page, 'edits_a.docx', 'edits_c.docx');
    await stepperShows(page, '1 / 1');
    await page.waitForFunction(
      (sel) =>
        !document
          .querySelector(`${sel} iframe`)
          .contentDocument.querySelector('p [data-quillo-inline]')
          ?.closest('p')
          ?.textContent.includes('quick'),
      pane('before'),
    );
    const kept = await page.evaluate(
      (sel) => document.querySelector(`${sel} iframe`).contentDocument.body.dataset.drawing,
      pane('before'),
    );
    assert.equal(kept, 'first', 'the left document was drawn again');
    assert.deepEqual((await inlineMarks(page, 'before', 'quick')).marks, []);
    assert.deepEqual((await inlineMarks(page, 'before', 'First part')).marks, []);
    assert.deepEqual((await inlineMarks(page, 'before', 'Owner')).marks.join(''), 'Smith');
    // Unwrapping gave the text back as drawn.
    assert.equal(
      await page.evaluate((sel) => {
        const doc = document.querySelector(`${sel} iframe`).contentDocument;
        return Array.from(doc.querySelectorAll('article p')).find((p) => p.textContent.includes('quick'))
          .textContent;
      }, pane('before')),
      'The quick brown fox jumps over the lazy dog.',
    );
    assert.deepEqual(await markLabels(page, 'before'), ['原文第 6 行改动']);
    assert.deepEqual(errors, []);
    await page.close();
  }

  // A document with active content: nothing runs, nothing loads from outside the frame.
  {
    const { page, errors } = await openWith([fixture('hostile_a.docx'), fixture('hostile_b.docx')]);
    await drawn(page, 'hostile_a.docx', 'hostile_b.docx');
    const title = await page.title();
    const state = await page.evaluate((sel) => {
      const doc = document.querySelector(`${sel} iframe`).contentDocument;
      return {
        frames: doc.querySelectorAll('iframe, object, embed').length,
        chunkText: doc.body.textContent.includes('Embedded HTML'),
        hrefs: Array.from(doc.querySelectorAll('a')).map((a) => a.getAttribute('href')),
        remoteImages: Array.from(doc.images).filter((i) => /^https?:/.test(i.getAttribute('src') ?? ''))
          .length,
      };
    }, pane('before'));
    assert.equal(state.frames, 0);
    assert.equal(state.chunkText, false);
    assert.ok(state.hrefs.length >= 2 && state.hrefs.every((h) => h === null), JSON.stringify(state.hrefs));
    // Clicking the former javascript: link does nothing.
    const link = await page.evaluate((sel) => {
      const frame = document.querySelector(`${sel} iframe`);
      const a = Array.from(frame.contentDocument.querySelectorAll('a')).find((e) =>
        e.textContent.includes('script'),
      );
      const r = a.getBoundingClientRect();
      const f = frame.getBoundingClientRect();
      return { x: f.left + r.left + r.width / 2, y: f.top + r.top + r.height / 2 };
    }, pane('before'));
    await page.mouse.click(link.x, link.y);

    // The policy holds even for content put into the frame afterwards: a script element does
    // not run, remote pictures, styles and backgrounds are not fetched, inline data is.
    const loaded = await page.evaluate(
      async ({ sel, outsideUrl }) => {
        const doc = document.querySelector(`${sel} iframe`).contentDocument;
        const script = doc.createElement('script');
        script.textContent = "top.__quilloPwned = 'script'";
        doc.body.appendChild(script);
        const remote = doc.createElement('img');
        remote.src = `${outsideUrl}/picture.png`;
        const sheet = doc.createElement('link');
        sheet.rel = 'stylesheet';
        sheet.href = `${outsideUrl}/style.css`;
        const background = doc.createElement('div');
        background.style.cssText = `width:10px;height:10px;background:url(${outsideUrl}/bg.png)`;
        const inline = doc.createElement('img');
        inline.src =
          'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==';
        doc.body.append(remote, sheet, background, inline);
        await new Promise((resolve) => setTimeout(resolve, 800));
        return inline.naturalWidth;
      },
      { sel: pane('before'), outsideUrl },
    );
    assert.equal(loaded, 1, 'an inline picture loads');
    assert.equal(outsideRequests, 0, 'the frame reached outside');
    assert.equal(await page.evaluate(() => window.__quilloPwned), undefined);
    assert.equal(await page.title(), title);
    assert.match(page.url(), /^http:\/\/127\.0\.0\.1:/);
    await page.screenshot({ path: join(artifactDir, 'word-hostile.png') });
    assert.deepEqual(errors, []);
    await page.close();
  }

}, 'word originals e2e passed');
