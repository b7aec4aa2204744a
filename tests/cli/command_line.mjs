// The command line as a table of cases: `quillo --help/--version` and `quillo compare …` run
// without any display (DISPLAY and WAYLAND_DISPLAY removed), with their exit statuses (0 same,
// 1 differ, 2 trouble), standard error texts and the reports they write: the built-in sample
// pair with its eight changes as Markdown, HTML and JSON, an identical pair, a three-version
// overview, the workspace's options as flags, and refusals that leave an existing report as it
// was.
//   node command_line.mjs <quillo> <expected version>
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import assert from 'node:assert/strict';
import { sampleTexts } from '../sample_texts.mjs';

const [program, expectedVersion] = process.argv.slice(2);
const quillo = resolve(program);
const fixtures = join(dirname(fileURLToPath(import.meta.url)), '..', 'fixtures');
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
write('notes.txt', 'x\n');
mkdirSync(join(work, 'folder_a'));
mkdirSync(join(work, 'folder_b'));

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
    why: 'the same pair as HTML in the light theme',
    args: ['compare', '方案初稿.md', 'Claude 改写.md', '--report', 'pair.html'],
    status: 1,
    check: () => {
      const html = report('pair.html');
      assert.match(html, /^<!doctype html>/);
      assert.match(html, /:root\{--surface:#fcfbfa;--text:#1e1f22;/);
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
    why: 'a family without a report of its changes yet is refused, not reported wrongly',
    args: ['compare', 'table_a.csv', 'table_b.csv', '--report', 'never.md'],
    status: 2,
    check: (r) => assert.match(r.stderr, /^「table_a\.csv」（.+）暂不能在命令行比较，请在应用中打开\n$/),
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
