import { describe, expect, it } from 'vitest';
import type { FolderSource } from '../intake/types';
import {
  countLines,
  emptyText,
  entryTooltip,
  pageCount,
  pageRows,
  showsPager,
  visibleRows,
} from './folderList';
import type { FolderEntry, FolderStatus } from './types';

const entry = (path: string, status: FolderStatus, directory = false): FolderEntry => ({
  path,
  status,
  directory,
  filePair: !directory && status !== 'added' && status !== 'removed',
});

const numbered = (count: number, status: FolderStatus = 'modified') =>
  Array.from({ length: count }, (_, i) => entry(`f${String(i).padStart(4, '0')}.txt`, status));

describe('visible rows and pages', () => {
  const rows = [entry('a', 'same', true), entry('a/x.txt', 'modified'), entry('b.txt', 'same')];

  it('"只看改动" hides only same rows and keeps the order', () => {
    expect(visibleRows(rows, true).map((row) => row.path)).toEqual(['a/x.txt']);
    expect(visibleRows(rows, false)).toBe(rows);
  });

  it.each([
    ['no rows still have one page', 0, 1, false],
    ['exactly one page needs no pager', 100, 1, false],
    ['one row over a page adds a page and the pager', 101, 2, true],
    ['several full pages', 300, 3, true],
  ])('%s', (_reason, visible, pages, pager) => {
    expect(pageCount(visible)).toBe(pages);
    expect(showsPager(visible)).toBe(pager);
  });

  it('slices 100 rows a page and clamps pages outside the range', () => {
    const visible = numbered(250);
    expect(pageRows(visible, 1).map((row) => row.path)[0]).toBe('f0000.txt');
    expect(pageRows(visible, 2)).toHaveLength(100);
    expect(pageRows(visible, 3).map((row) => row.path)).toEqual(visible.slice(200).map((row) => row.path));
    expect(pageRows(visible, 9)).toEqual(pageRows(visible, 3));
    expect(pageRows(visible, 0)).toEqual(pageRows(visible, 1));
  });
});

describe('texts of the list', () => {
  it.each([
    ['no rows at all: both folders empty', [], true, '两个文件夹均为空'],
    ['only same rows filtered away', [entry('a.txt', 'same')], true, '已比较的项目全部相同'],
    ['same rows shown when the switch is off', [entry('a.txt', 'same')], false, null],
    ['a change is a row', [entry('a.txt', 'added')], true, null],
  ])('%s', (_reason, rows, onlyChanges, expected) => {
    expect(emptyText(rows, visibleRows(rows, onlyChanges))).toBe(expected);
  });

  const pair: [FolderSource, FolderSource] = [
    { name: 'left', path: '/data/left' },
    { name: 'right', path: '/' },
  ];
  it.each([
    ['a removed entry lives in folder A', entry('x/y.txt', 'removed'), '/data/left/x/y.txt'],
    [
      'an added entry lives in folder B (no doubled separator at the root)',
      entry('n.txt', 'added'),
      '/n.txt',
    ],
    ['an entry on both sides is shown as B’s', entry('m.txt', 'modified'), '/m.txt'],
  ])('tooltip: %s', (_reason, row, expected) => {
    expect(entryTooltip(pair, row)).toBe(expected);
  });

  it('falls back to the folder name without a path', () => {
    expect(entryTooltip([{ name: 'A' }, { name: 'B' }], entry('z.txt', 'same'))).toBe('B/z.txt');
  });
});

describe('sidebar counts', () => {
  it('counts every status over all rows, whatever the switch shows; 待核对 only when present', () => {
    const rows = [entry('a', 'added'), entry('b', 'added'), entry('c', 'removed'), entry('d', 'same')];
    expect(countLines(rows).map(({ word, count }) => `${word} ${count}`)).toEqual([
      '新增 2',
      '删除 1',
      '修改 0',
      '相同 1',
    ]);
    expect(countLines([...rows, entry('p', 'unchecked')]).at(-1)).toMatchObject({ word: '待核对', count: 1 });
  });
});
