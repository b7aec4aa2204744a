// The command line as a table of cases: `quillo --help/--version` and `quillo compare …` run
// without any display (DISPLAY and WAYLAND_DISPLAY removed), with their exit statuses (0 same,
// 1 differ, 2 trouble), standard error texts and the reports they write: the built-in sample
// pair with its eight changes as Markdown, HTML and JSON, an identical pair, a three-version
// overview, the workspace's options as flags, workbooks and pictures, and refusals that leave
// an existing report as it was.
//   node command_line.mjs <quillo> <expected version>
import { execFileSync, spawnSync } from 'node:child_process';
import {
  copyFileSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  rmSync,
  writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import assert from 'node:assert/strict';
import { sampleTexts } from '../sample_texts.mjs';

const [program, expectedVersion] = process.argv.slice(2);
const quillo = resolve(program);
const fixtures = join(dirname(fileURLToPath(import.meta.url)), '..', 'fixtures');
const uiSources = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'ui', 'src');
const work = mkdtempSync(join(tmpdir(), 'quillo-cli-'));
process.on('exit', () => rmSync(work, { recursive: true, force: true }));

const env = { ...process.env };
delete env.DISPLAY;
delete env.WAYLAND_DISPLAY;
const run = (args, cwd = work) => spawnSync(quillo, args, { cwd, env, encoding: 'utf8', timeout: 60000 });

const write = (name, text) => {
  writeFileSync(join(work, name), text);
  return join(work, name);
};
const { FIRST_TEXT, SECOND_TEXT, THIRD_TEXT } = await sampleTexts();
// The samples as files, their lines joined as the UI reads them.
write('方案初稿.md', FIRST_TEXT.join('\n'));
write('Claude 改写.md', SECOND_TEXT.join('\n'));
write('GPT 改写.md', THIRD_TEXT.join('\n'));
write('same.md', FIRST_TEXT.join('\n'));
write('spaced.txt', 'alpha  beta\nGamma\n');
write('plain.txt', 'alpha beta\nGamma\n');
write('upper.txt', 'ALPHA BETA\nGAMMA\n');
write('table_a.csv', 'a,b\n1,2\n');
write('table_b.csv', 'a,b\n1,3\n');
write('numbers.csv', 'id,qty\n1,10\n2,21\n');
write('sorted.csv', 'id,v\n1,a\n2,b\n');
write('resorted.csv', 'id,v\n2,b\n1,a\n');
// Workbooks, PDFs and decks (see make_documents.py for what differs).
execFileSync('/usr/bin/python3', [join(dirname(fileURLToPath(import.meta.url)), 'make_documents.py'), work]);
copyFileSync(join(work, 'left.pdf'), join(work, 'same.pdf'));
// PDFs under text names: the content says what they are.
copyFileSync(join(work, 'left.pdf'), join(work, 'left pdf.txt'));
copyFileSync(join(work, 'right.pdf'), join(work, 'right pdf.txt'));
// Pictures: 200 × 100 against 200 × 120 with a changed band, and an identical copy.
copyFileSync(join(fixtures, 'images', 'before.png'), join(work, 'before.png'));
copyFileSync(join(fixtures, 'images', 'after.png'), join(work, 'after.png'));
copyFileSync(join(fixtures, 'images', 'before.png'), join(work, 'before copy.png'));
write('notes.txt', 'x\n');
// x and y inserted after a, c and c2 deleted.
write('lines_before.txt', 'a\nb\nc\nc2\nd\n');
write('lines_after.txt', 'a\nx\ny\nb\nd\n');
mkdirSync(join(work, 'folder_a'));
mkdirSync(join(work, 'folder_b'));

// The report's colour declarations as the UI's light palette has them: the variables the
// generated command module lists, with their values from every style sheet block of ui/src
// that styles [data-theme='light']. The command line's HTML report must carry the same.
function lightThemeDeclarations() {
  const generated = readFileSync(join(uiSources, 'bridge', 'commands.gen.ts'), 'utf8');
  const list = generated.match(/REPORT_THEME_VARIABLES = \[([^\]]*)\]/);
  assert.ok(list, 'the generated module lists the report theme variables');
  const names = [...list[1].matchAll(/'(--[\w-]+)'/g)].map((match) => match[1]);
  assert.ok(names.length > 0);
  const values = new Map();
  const sheets = readdirSync(uiSources, { recursive: true }).filter((file) => file.endsWith('.css'));
  for (const file of sheets) {
    const css = readFileSync(join(uiSources, file), 'utf8').replace(/\/\*[\s\S]*?\*\//g, '');
    for (const [, selectors, body] of css.matchAll(/([^{}]+)\{([^{}]*)\}/g)) {
      if (!selectors.split(',').some((selector) => selector.trim() === "[data-theme='light']")) continue;
      for (const [, name, value] of body.matchAll(/(--[\w-]+)\s*:\s*([^;]+);/g)) {
        if (!names.includes(name)) continue;
        const previous = values.get(name);
        assert.ok(previous === undefined || previous === value.trim(), `${name} has two light values`);
        values.set(name, value.trim());
      }
    }
  }
  return names
    .map((name) => {
      assert.ok(values.has(name), `the light palette declares ${name}`);
      return `${name}:${values.get(name)}`;
    })
    .join(';');
}

const markdownItems = (text) => text.split('\n').filter((line) => line.startsWith('## ')).length;
const htmlItems = (text) => text.split('<section>').length - 1;
const report = (name) => readFileSync(join(work, name), 'utf8');

const cases = [
  {
    why: '--help prints the usage with the exit statuses and the difftool line',
    args: ['--help'],
    status: 0,
    check: (r) => {
      assert.match(r.stdout, /quillo compare/);
      assert.match(r.stdout, /--report/);
      assert.match(r.stdout, /--ignore-whitespace/);
      assert.match(r.stdout, /difftool\.quillo\.cmd/);
    },
  },
  {
    why: '--version prints the version the build defines',
    args: ['--version'],
    status: 0,
    check: (r) => assert.equal(r.stdout, `quillo ${expectedVersion}\n`),
  },
  {
    why: 'the sample pair: a Markdown report with the eight changes, all unjudged',
    args: ['compare', '方案初稿.md', 'Claude 改写.md', '--report', 'pair.md'],
    status: 1,
    check: (r) => {
      assert.equal(r.stderr, '');
      const md = report('pair.md');
      assert.match(md, /^# 审阅报告 · 方案初稿\.md ⇄ Claude 改写\.md\n/);
      assert.match(md, / · 并排\n/);
      assert.ok(md.includes(join(work, '方案初稿.md')), 'the file line names the path');
      assert.equal(markdownItems(md), 8);
      assert.equal((md.match(/^人工结论 · 未判断$/gm) ?? []).length, 8, 'every change is unjudged');
      assert.doesNotMatch(md, /^人工结论 · (认可|存疑)$/m);
    },
  },
  {
    why: 'the same pair as HTML in the light theme, its colours those of the UI\'s style sheets',
    args: ['compare', '方案初稿.md', 'Claude 改写.md', '--report', 'pair.html'],
    status: 1,
    check: () => {
      const html = report('pair.html');
      assert.match(html, /^<!doctype html>/);
      const declarations = lightThemeDeclarations();
      assert.ok(html.includes(`<style>:root{${declarations}}body{`), `the light palette ${declarations}`);
      assert.equal(htmlItems(html), 8);
    },
  },
  {
    why: 'the same pair as JSON: the pair diff with its rows and change blocks',
    args: ['compare', '方案初稿.md', 'Claude 改写.md', '--report', 'pair.json'],
    status: 1,
    check: () => {
      const diff = JSON.parse(report('pair.json'));
      assert.deepEqual(Object.keys(diff), ['rows', 'changes']);
      assert.equal(diff.changes.length, 8);
      for (const key of ['sig', 'kind', 'leftText', 'rightText', 'changeTag', 'lineLabel'])
        assert.ok(key in diff.changes[0], `a change block has ${key}`);
      assert.ok(diff.rows.every((row) => 'kind' in row && 'leftIdx' in row && 'rightIdx' in row));
    },
  },
  {
    why: 'without --report the Markdown report goes to standard output',
    args: ['compare', '方案初稿.md', 'Claude 改写.md'],
    status: 1,
    check: (r) => assert.equal(markdownItems(r.stdout), 8),
  },
  {
    why: 'an identical pair exits 0 with a report of no items',
    args: ['compare', '方案初稿.md', 'same.md', '--report', 'same.md.md'],
    status: 0,
    check: () => assert.equal(markdownItems(report('same.md.md')), 0),
  },
  {
    why: 'three versions: the overview report',
    args: ['compare', '方案初稿.md', 'Claude 改写.md', 'GPT 改写.md', '--report', 'three.md'],
    status: 1,
    check: () => {
      const md = report('three.md');
      assert.match(md, /^# 审阅报告 · 方案初稿\.md ⇄ Claude 改写\.md ⇄ GPT 改写\.md\n/);
      assert.match(md, / · 总览\n/);
      assert.ok(markdownItems(md) > 0);
      assert.equal(md.split('\n').filter((line) => line.startsWith('- ')).length >= 3, true);
    },
  },
  {
    why: 'three versions as JSON: the overview with its fields',
    args: ['compare', '方案初稿.md', 'Claude 改写.md', 'GPT 改写.md', '--report', 'three.json'],
    status: 1,
    check: () => {
      const overview = JSON.parse(report('three.json'));
      assert.deepEqual(Object.keys(overview), [
        'baseId',
        'otherIds',
        'rows',
        'changedLineCount',
        'insertBlockCount',
        'allChangedCount',
        'perVersionChangeCount',
      ]);
      assert.equal(overview.otherIds.length, 2);
      assert.ok(overview.rows.some((row) => row.changed));
    },
  },
  {
    why: 'a Word pair: the changes of its body text',
    args: [
      'compare',
      join(fixtures, 'word', 'edits_a.docx'),
      join(fixtures, 'word', 'edits_b.docx'),
      '--report',
      'word.md',
    ],
    status: 1,
    check: () => {
      const md = report('word.md');
      assert.match(md, /^# 审阅报告 · edits\\_a\.docx ⇄ edits\\_b\.docx\n/);
      assert.match(md, / · 原件对照\n/);
      assert.ok(markdownItems(md) > 0);
    },
  },
  {
    why: "inserted and deleted lines in Markdown: each side is the block's text, one line feed per row for the side without lines",
    args: ['compare', 'lines_before.txt', 'lines_after.txt', '--report', 'one-sided.md'],
    status: 1,
    check: () => {
      const md = report('one-sided.md');
      const item = (heading, before, after) =>
        `## ${heading}\n\n人工结论 · 未判断\n\n原文\n\n\`\`\`\n${before}\`\`\`\n\n修订\n\n\`\`\`\n${after}\`\`\``;
      assert.ok(md.includes(item('第 2–3 行', '\n\n', 'x\ny\n')), md);
      assert.ok(md.includes(item('原第 3–4 行', 'c\nc2\n', '\n\n')), md);
    },
  },
  {
    why: 'the same in HTML',
    args: ['compare', 'lines_before.txt', 'lines_after.txt', '--report', 'one-sided.html'],
    status: 1,
    check: () => {
      const html = report('one-sided.html');
      assert.ok(html.includes('<pre class="before"><span>\n</span></pre><h3>修订</h3><pre class="after"><span>x\ny</span></pre>'), html);
      assert.ok(html.includes('<pre class="before"><span>c\nc2</span></pre><h3>修订</h3><pre class="after"><span>\n</span></pre>'), html);
    },
  },
  {
    why: 'PDFs under text names are compared as PDFs, as the app reads them',
    args: ['compare', 'left pdf.txt', 'right pdf.txt', '--report', 'pdf-named-text.json'],
    status: 1,
    check: () => assert.equal(JSON.parse(report('pdf-named-text.json')).changes.length, 2),
  },
  {
    why: 'white space differences count unless ignored',
    args: ['compare', 'spaced.txt', 'plain.txt', '--report', 'space.json'],
    status: 1,
  },
  {
    why: '--ignore-whitespace makes them equal',
    args: ['compare', '--ignore-whitespace', 'spaced.txt', 'plain.txt', '--report', 'space.json'],
    status: 0,
  },
  {
    why: '--ignore-case makes case differences equal',
    args: ['compare', 'plain.txt', 'upper.txt', '--ignore-case'],
    status: 0,
  },
  {
    why: 'a missing file: its message, status 2, the existing report untouched',
    before: () => write('kept.md', 'old report'),
    args: ['compare', '方案初稿.md', 'missing.md', '--report', 'kept.md'],
    status: 2,
    check: (r) => {
      assert.equal(r.stderr, `无法检查 ${join(work, 'missing.md')}：No such file or directory (os error 2)\n`);
      assert.equal(report('kept.md'), 'old report');
    },
  },
  {
    why: 'a named pipe is refused without being opened (opening it would wait for a writer)',
    before: () => execFileSync('mkfifo', [join(work, 'pipe.txt')]),
    args: ['compare', 'pipe.txt', 'notes.txt', '--report', 'never.md'],
    status: 2,
    stderr: `此路径不是普通文件或文件夹：${join(work, 'pipe.txt')}\n`,
  },
  {
    why: 'six files: the group limit',
    args: ['compare', 'a', 'b', 'c', 'd', 'e', 'f', '--report', 'never.md'],
    status: 2,
    stderr: '一组最多比较 5 个版本\n',
  },
  {
    why: 'files of two families are refused as on the home screen',
    args: ['compare', '方案初稿.md', 'notes.txt', '--report', 'never.md'],
    status: 2,
    check: (r) => assert.match(r.stderr, /notes\.txt/),
  },
  {
    why: 'a file and a folder',
    args: ['compare', 'folder_a', 'notes.txt', '--report', 'never.md'],
    status: 2,
    stderr: '文件和文件夹无法互比，请替换为同一类型\n',
  },
  {
    why: 'two folders are compared in the app only',
    args: ['compare', 'folder_a', 'folder_b', '--report', 'never.md'],
    status: 2,
    check: (r) => assert.match(r.stderr, /文件夹比较暂不能在命令行进行/),
  },
  {
    why: 'two workbooks: a cell item per changed cell, then the moved row and the one-sided sheets',
    args: ['compare', 'left.xlsx', 'right.xlsx', '--report', 'book.md'],
    status: 1,
    check: () => {
      const md = report('book.md');
      assert.match(md, /^# 审阅报告 · left\.xlsx ⇄ right\.xlsx\n/);
      assert.match(md, / · 智能表格\n/);
      // Nine cell changes in 价格 and the one cell of each one-sided sheet; three structural items.
      assert.match(md, /^已判断 0 \/ 11 · 认可 0 · 存疑 0 · 未判断 11$/m);
      const headings = md.split('\n').filter((line) => line.startsWith('## '));
      assert.equal(headings.length, 14);
      assert.deepEqual(headings.slice(-5), [
        '## 价格 · 行调序',
        '## 新表!A1',
        '## 新表 · 新增工作表',
        '## 旧表!A1',
        '## 旧表 · 删除工作表',
      ]);
      assert.ok(headings.includes('## 价格!C2 → C3'), 'the changed price names both addresses');
      assert.match(md, /```\n数值 · 5\n```\n\n修订\n\n```\n数值 · 6\n```/);
      assert.equal((md.match(/^结构变更$/gm) ?? []).length, 3);
    },
  },
  {
    why: 'the same workbooks as HTML',
    args: ['compare', 'left.xlsx', 'right.xlsx', '--report', 'book.html'],
    status: 1,
    check: () => assert.equal(htmlItems(report('book.html')), 14),
  },
  {
    why: 'the same workbooks as JSON: the sheet comparisons with their fields',
    args: ['compare', 'left.xlsx', 'right.xlsx', '--report', 'book.json'],
    status: 1,
    check: () => {
      const sheets = JSON.parse(report('book.json'));
      assert.deepEqual(
        sheets.map((sheet) => [sheet.name, sheet.status]),
        [
          ['价格', 'paired'],
          ['新表', 'added'],
          ['旧表', 'removed'],
        ],
      );
      const [prices] = sheets;
      for (const key of ['name', 'status', 'changes', 'rows', 'columns', 'shiftedRows']) assert.ok(key in prices, key);
      assert.equal(prices.changes.length, 9);
      assert.equal(prices.shiftedRows, 2);
      assert.deepEqual(
        prices.columns.map((column) => column.label),
        ['名称', '编号', '价格', '备注'],
      );
      assert.deepEqual(prices.rows.filter((row) => row.moved).map((row) => [row.fromRow, row.toRow]), [[2, 3]]);
    },
  },
  {
    why: 'a CSV against a workbook with the same values is the same (cell types are not compared)',
    args: ['compare', 'numbers.csv', 'numbers.xlsx', '--report', 'numbers.md'],
    status: 0,
    check: () => assert.equal(markdownItems(report('numbers.md')), 0),
  },
  {
    why: 'rows that only moved still differ: one structural item, nothing to judge',
    args: ['compare', 'sorted.csv', 'resorted.csv'],
    status: 1,
    check: (r) => {
      assert.match(r.stdout, /^已判断 0 \/ 0 · /m);
      assert.deepEqual(
        r.stdout.split('\n').filter((line) => line.startsWith('## ')),
        ['## Sheet1 · 行调序'],
      );
    },
  },
  {
    why: 'two CSV tables differing in one cell',
    args: ['compare', 'table_a.csv', 'table_b.csv'],
    status: 1,
    check: (r) => assert.match(r.stdout, /^## Sheet1!B2$/m),
  },
  {
    why: 'three workbooks: no overview for tables, a clear refusal',
    args: ['compare', 'left.xlsx', 'right.xlsx', 'numbers.xlsx', '--report', 'never.md'],
    status: 2,
    stderr: '多版本总览只用于文本和 Word 文档，表格请一次比较两个版本\n',
  },
  {
    why: 'two pictures: the pixel statistics as JSON',
    args: ['compare', 'before.png', 'after.png', '--report', 'image.json'],
    status: 1,
    check: () =>
      assert.deepEqual(JSON.parse(report('image.json')), {
        width: 200,
        height: 120,
        changedPixels: 4200,
        diffPercent: 17.5,
      }),
  },
  {
    why: 'two pictures as Markdown: the curtain view, no items to judge',
    args: ['compare', 'before.png', 'after.png', '--report', 'image.md'],
    status: 1,
    check: () => {
      const md = report('image.md');
      assert.match(md, /^# 审阅报告 · before\.png ⇄ after\.png\n/);
      assert.match(md, / · 卷帘\n/);
      assert.equal(markdownItems(md), 0);
    },
  },
  {
    why: 'identical pictures exit 0',
    args: ['compare', 'before.png', 'before copy.png', '--report', 'same-image.json'],
    status: 0,
    check: () => assert.equal(JSON.parse(report('same-image.json')).changedPixels, 0),
  },
  {
    why: 'a picture that cannot be decoded: the reader message, nothing written',
    before: () => write('broken.png', 'not a picture'),
    args: ['compare', 'before.png', 'broken.png', '--report', 'never.md'],
    status: 2,
    check: (r) => assert.match(r.stderr, /broken\.png/),
  },
  {
    why: 'two PDFs as JSON: the page comparison without the visual check',
    args: ['compare', 'left.pdf', 'right.pdf', '--report', 'pdf.json'],
    status: 1,
    check: (r) => {
      assert.equal(r.stderr, '', 'no progress when standard error is not a terminal');
      const comparison = JSON.parse(report('pdf.json'));
      assert.deepEqual(Object.keys(comparison), ['options', 'textPages', 'pages', 'changes', 'visualPending']);
      assert.deepEqual(
        comparison.pages.map((pair) => [pair.status, pair.location, pair.title]),
        [
          ['正文修改', '第 1 页 → 第 1 页', 'Chapter 1 Scope'],
          ['正文相同', '第 2 页 → 第 2 页', 'Chapter 2 Terms'],
          ['新增页', '— → 第 3 页', 'Chapter 3 Notes'],
        ],
      );
      assert.equal(comparison.changes.length, 2);
      assert.ok(comparison.pages.every((pair) => !('visual' in pair)), 'no visual check ran');
    },
  },
  {
    why: 'identical PDFs exit 0',
    args: ['compare', 'left.pdf', 'same.pdf', '--report', 'same-pdf.json'],
    status: 0,
    check: () => assert.deepEqual(JSON.parse(report('same-pdf.json')).changes, []),
  },
  {
    why: 'two decks as JSON: slides paired by creation id, the swapped slide moved',
    args: ['compare', 'left.pptx', 'right.pptx', '--report', 'deck.json'],
    status: 1,
    check: () =>
      assert.deepEqual(
        JSON.parse(report('deck.json')).pages.map((pair) => [pair.status, pair.location]),
        [
          ['正文修改', '第 1 页 → 第 1 页'],
          ['正文相同', '第 3 页 → 第 2 页'],
          ['调序', '第 2 页 → 第 3 页'],
        ],
      ),
  },
  {
    why: 'two PDFs as Markdown: an item per changed line block of a page pair, one for the added page',
    args: ['compare', 'left.pdf', 'right.pdf', '--report', 'pdf.md'],
    status: 1,
    check: () => {
      const md = report('pdf.md');
      assert.match(md, /^# 审阅报告 · left\.pdf ⇄ right\.pdf\n/);
      assert.match(md, / · 原件对照\n/);
      assert.deepEqual(
        md.split('\n').filter((line) => line.startsWith('## ')),
        ['## 第 1 页 → 第 1 页 · 正文修改 · 第 3 行', '## — → 第 3 页 · 新增页 · 第 1–2 行'],
      );
      // Before an added page: the block's left text, one line feed for its two rows.
      assert.ok(
        md.includes('## — → 第 3 页 · 新增页 · 第 1–2 行\n\n人工结论 · 未判断\n\n原文\n\n```\n\n\n```\n'),
        md,
      );
      assert.match(md, /```\nFees are due in March\.\n```\n\n修订\n\n```\nFees are due in April\.\n```/);
    },
  },
  {
    why: 'two decks as HTML: the edited slide and the moved one',
    args: ['compare', 'left.pptx', 'right.pptx', '--report', 'deck.html'],
    status: 1,
    check: () => {
      const html = report('deck.html');
      assert.equal(htmlItems(html), 2);
      assert.ok(html.includes('<h2>第 2 页 → 第 3 页 · 调序</h2>'));
    },
  },
  {
    why: 'three PDFs: compared two at a time',
    args: ['compare', 'left.pdf', 'right.pdf', 'same.pdf', '--report', 'never.md'],
    status: 2,
    stderr: '多版本总览只用于文本和 Word 文档，PDF 文档请一次比较两个版本\n',
  },
  {
    why: 'an archive name is refused before reading, with the reader wording',
    before: () => write('a.zip', 'PK'),
    args: ['compare', 'a.zip', 'notes.txt', '--report', 'never.md'],
    status: 2,
    check: (r) => assert.match(r.stderr, /a\.zip/),
  },
  {
    why: 'one file is a usage error',
    args: ['compare', 'notes.txt'],
    status: 2,
    check: (r) => assert.match(r.stderr, /compare 需要两到五个文件/),
  },
  {
    why: 'an unknown option is a usage error',
    args: ['compare', '--fast', 'notes.txt', 'same.md'],
    status: 2,
    check: (r) => assert.match(r.stderr, /未知选项：--fast/),
  },
  {
    why: '--report without a name',
    args: ['compare', 'notes.txt', 'same.md', '--report'],
    status: 2,
    check: (r) => assert.match(r.stderr, /--report 需要一个文件名/),
  },
  {
    why: 'a report name without a known form is refused before anything is read',
    args: ['compare', 'missing-a.md', 'missing-b.md', '--report', 'out.txt'],
    status: 2,
    stderr: '报告文件名须以 .md、.html 或 .json 结尾：out.txt\n',
  },
  {
    why: 'a report that cannot be written: status 2 and the reason',
    args: ['compare', '方案初稿.md', 'Claude 改写.md', '--report', 'no/such/folder/r.md'],
    status: 2,
    check: (r) => assert.match(r.stderr, /^无法写入报告 no\/such\/folder\/r\.md：/),
  },
];

let failed = 0;
for (const c of cases) {
  c.before?.();
  const r = run(c.args);
  try {
    assert.equal(r.error, undefined, `${r.error}`);
    assert.equal(r.status, c.status, `exit status (stderr: ${r.stderr})`);
    if (c.stderr !== undefined) assert.equal(r.stderr, c.stderr);
    if (c.status === 2) {
      assert.notEqual(r.stderr, '', 'trouble is explained on standard error');
      assert.equal(existsSync(join(work, 'never.md')), false, 'no report is written');
    }
    c.check?.(r);
    console.log(`ok: ${c.why}`);
  } catch (error) {
    failed += 1;
    console.log(`FAILED: ${c.why}\n  quillo ${c.args.join(' ')}\n  ${error.message}`);
  }
}
if (failed > 0) {
  console.log(`${failed} of ${cases.length} cases failed`);
  process.exit(1);
}
console.log(`command line: ${cases.length} cases ok`);
