import { describe, expect, it } from 'vitest';
import { checkStage, placeItems, removeSlot, swapAB, type StageCheck } from './staging';
import { stageAndRead } from './stageAndRead';
import { fakeCore, fakeStub } from './testing';
import type { Candidate, Stage, StagedItem, Target } from './types';

const file = (name: string): StagedItem => ({
  kind: 'file',
  value: { ...fakeStub(name), id: name, source: '本地文件', sizeBytes: 1, sizeLabel: '1 B', ext: '' },
});
const folder = (name: string): StagedItem => ({ kind: 'folder', value: { name, path: `/${name}` } });
const names = (stage: Stage) => stage.map((slot) => (slot ? slot.value.name : null));

describe('placeItems', () => {
  const cases: [string, Stage, string[], Target, (string | null)[]][] = [
    ['several items on an empty stage become the stage', [null, null], ['1', '2', '3'], 'b', ['1', '2', '3']],
    ['one item on an empty stage goes to its target', [null, null], ['1'], 'b', [null, '1']],
    ['next fills the first empty slot', [file('a'), null], ['1'], 'next', ['a', '1']],
    ['next on a full stage extends it', [file('a'), file('b')], ['1'], 'next', ['a', 'b', '1']],
    ['a target replaces, further items go next', [file('a'), file('b')], ['1', '2'], 'b', ['a', '1', '2']],
    ['a slot number replaces that slot', [file('a'), file('b'), file('c')], ['1'], 2, ['a', 'b', '1']],
  ];
  it.each(cases)('%s', (_reason, stage, items, target, expected) => {
    expect(names(placeItems(stage, items.map(file), target))).toEqual(expected);
  });

  it('leaves the stage unchanged for no items', () => {
    const stage = [file('a'), null];
    expect(placeItems(stage, [], 'next')).toEqual(stage);
  });

  it.each([
    ['six items at once', [null, null], 6, '一组最多比较 5 个版本'],
    [
      'a sixth slot',
      [file('a'), file('b'), file('c'), file('d'), file('e')],
      1,
      '一组最多比较 5 个版本，请替换现有版本',
    ],
    [
      'overflow while placing a batch',
      [file('a'), file('b'), file('c')],
      3,
      '一组最多比较 5 个版本，请替换现有版本',
    ],
  ] as [string, Stage, number, string][])('refuses %s', (_reason, stage, count, message) => {
    const items = Array.from({ length: count }, (_, i) => file(`n${i}`));
    expect(() => placeItems(stage, items, 'next')).toThrow(message);
  });
});

describe('removeSlot and swap', () => {
  it('empties one of two slots but removes a third and moves later ones up', () => {
    expect(names(removeSlot([file('a'), file('b')], 0))).toEqual([null, 'b']);
    expect(names(removeSlot([file('a'), file('b'), file('c'), file('d')], 1))).toEqual(['a', 'c', 'd']);
  });
  it('swaps A and B and leaves the rest', () => {
    expect(names(swapAB([file('a'), null, file('c')]))).toEqual([null, 'a', 'c']);
  });
});

describe('checkStage', () => {
  const { core } = fakeCore();
  const summary = (check: StageCheck) =>
    check.kind === 'error'
      ? check.message
      : check.kind === 'files'
        ? check.versions.map((v) => v.name)
        : check.kind === 'folders'
          ? check.pair.map((f) => f.name)
          : 'waiting';
  const cases: [string, Stage, unknown][] = [
    ['files and folders together', [file('a.txt'), folder('x')], '文件和文件夹无法互比，请替换为同一类型'],
    ['three folders', [folder('x'), folder('y'), folder('z')], '文件夹按两份比较，请移除多余文件夹'],
    [
      'different text labels',
      [file('a.md'), file('b.txt')],
      '无法跨类型比较「a.md」（Markdown）和「b.txt」（纯文本）。请选择与「a.md」同类的文件。',
    ],
    ['slot A empty waits', [null, file('b.txt')], 'waiting'],
    [
      'the family message comes before waiting',
      [null, file('b.txt'), file('c.md')],
      expect.stringContaining('无法跨类型'),
    ],
    ['two folders are a pair', [folder('x'), folder('y')], ['x', 'y']],
    ['files in slot order', [file('b.txt'), file('a.txt'), file('c.txt')], ['b.txt', 'a.txt', 'c.txt']],
  ];
  it.each(cases)('%s', async (_reason, stage, expected) => {
    expect(summary(await checkStage(stage, core.checkSameFamily))).toEqual(expected);
  });
});

describe('stageAndRead', () => {
  const pathCandidate = (core: ReturnType<typeof fakeCore>['core'], path: string): Candidate => ({
    kind: 'file',
    stub: fakeStub(path.slice(1)),
    read: async () => ({ kind: 'file', value: await core.readVersionPath(path) }),
  });
  const folderCandidate = (name: string): Candidate => ({ kind: 'folder', read: async () => folder(name) });

  it.each([
    [
      'a third folder, before reading',
      [folder('x'), folder('y')],
      ['z'],
      false,
      '文件夹按两份比较，请替换现有文件夹',
    ],
    ['a folder while appending', [file('a.txt'), file('b.txt')], ['z'], true, '文件比较中只能追加文件'],
    ['a folder next to files', [file('a.txt'), null], ['z'], false, '文件和文件夹无法互比，请替换为同一类型'],
  ] as [string, Stage, string[], boolean, string][])(
    'refuses %s',
    async (_reason, base, folderNames, append, message) => {
      await expect(
        stageAndRead(
          fakeCore().core,
          base,
          'next',
          folderNames.map(folderCandidate),
          () => undefined,
          append,
        ),
      ).rejects.toThrow(message);
    },
  );

  it('refuses names and mixed families from stubs before reading anything', async () => {
    const { core, reads } = fakeCore();
    await expect(
      stageAndRead(
        core,
        [null, null],
        'next',
        [pathCandidate(core, '/a.txt'), pathCandidate(core, '/b.zip')],
        () => undefined,
        false,
      ),
    ).rejects.toThrow('「b.zip」是压缩包，请解压后选择其中的文件。');
    await expect(
      stageAndRead(
        core,
        [file('a.txt'), null],
        'next',
        [pathCandidate(core, '/b.md')],
        () => undefined,
        false,
      ),
    ).rejects.toThrow('无法跨类型比较「a.txt」（纯文本）和「b.md」（Markdown）');
    expect(reads).toEqual([]);
  });

  it('fails the whole import on the first unreadable file in order and releases what was read', async () => {
    const { core, released } = fakeCore({ '/b.txt': { error: 'gone' }, '/c.txt': { error: 'also gone' } });
    const candidates = ['/a.txt', '/b.txt', '/c.txt'].map((path) => pathCandidate(core, path));
    await expect(stageAndRead(core, [null, null], 'next', candidates, () => undefined, false)).rejects.toBe(
      '无法读取「b.txt」：gone',
    );
    expect(released).toHaveLength(1);
  });

  it('checks the real family after reading', async () => {
    const { core } = fakeCore({ '/scan.txt': { realName: 'scan.png' } });
    await expect(
      stageAndRead(
        core,
        [file('a.txt'), null],
        'next',
        [pathCandidate(core, '/scan.txt')],
        () => undefined,
        false,
      ),
    ).rejects.toThrow('无法跨类型比较「a.txt」（纯文本）和「scan.txt」（PNG 图片）');
  });
});
