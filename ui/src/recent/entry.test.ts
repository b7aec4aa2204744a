import { describe, expect, it } from 'vitest';
import {
  addRecent,
  loadRecent,
  makeRecentEntry,
  recentAgeLabel,
  recentFamilies,
  type RecentEntry,
} from './entry';

const file = (name: string, family = 'text') => ({ name, path: `/docs/${name}`, family });
const MINUTE = 60_000;

describe('makeRecentEntry', () => {
  it('gives the same id to the same files in any order, and titles them in the given order', () => {
    const ab = makeRecentEntry([file('a.md'), file('b.md')], 'split', 1);
    const ba = makeRecentEntry([file('b.md'), file('a.md')], 'uni', 2);
    expect(ba.id).toBe(ab.id);
    expect(ab.id).toBe(JSON.stringify(['["text","/docs/a.md"]', '["text","/docs/b.md"]']));
    expect(ba.title).toBe('b.md ⇄ a.md');
  });

  it('tells a file with a path from the same name without one', () => {
    const withPath = makeRecentEntry([file('a.md'), file('b.md')], 'split', 1);
    const pasted = makeRecentEntry([file('a.md'), { name: 'b.md', family: 'text' }], 'split', 1);
    const emptyPath = makeRecentEntry([file('a.md'), { name: 'b.md', path: '', family: 'text' }], 'split', 1);
    expect(pasted.id).not.toBe(withPath.id);
    // An empty path identifies by name, like a missing one.
    expect(emptyPath.id).toBe(pasted.id);
    expect(pasted.versions[1]).toEqual({ name: 'b.md', family: 'text' });
  });

  it('orders id texts by UTF-16 code units', () => {
    // By code point U+FF21 comes before U+1F600; by UTF-16 code unit the surrogate 0xD83D wins.
    const entry = makeRecentEntry(
      [
        { name: 'Ａ', family: 'text' },
        { name: '😀', family: 'text' },
      ],
      'split',
      1,
    );
    expect(JSON.parse(entry.id)).toEqual(['["text","😀"]', '["text","Ａ"]']);
  });

  it.each([
    ['all valid', { left: 0, right: 2, base: 1 }, true],
    ['left equals right', { left: 1, right: 1, base: 0 }, false],
    ['base out of range', { left: 0, right: 1, base: 3 }, false],
    ['negative', { left: -1, right: 1, base: 0 }, false],
    ['not whole', { left: 0, right: 1.5, base: 0 }, false],
    ['a field missing', { left: 0, right: 1 }, false],
    ['numbers as text', { left: '0', right: '1', base: '0' }, false],
  ])('keeps a selection only when valid: %s', (_, selection, kept) => {
    const entry = makeRecentEntry([file('a'), file('b'), file('c')], 'ov', 1, selection);
    expect(entry.selection).toEqual(kept ? selection : undefined);
  });
});

describe('loadRecent', () => {
  const stored = (entries: unknown[]) => JSON.stringify(entries);
  const raw = (names: string[], opened: number, extra: Record<string, unknown> = {}) => ({
    versions: names.map((n) => file(n)),
    view: 'split',
    opened,
    ...extra,
  });

  it.each([
    ['missing', null],
    ['not JSON', '{oops'],
    ['not a list', '{"a":1}'],
    ['empty text', ''],
  ])('reads %s as an empty list', (_, text) => {
    expect(loadRecent(text)).toEqual([]);
  });

  it('skips only the elements that do not fit', () => {
    const good = raw(['a', 'b'], 5);
    const list = loadRecent(
      stored([
        good,
        raw(['c', 'd', 'e'], 9, { versions: [file('c'), file('d', 'doc'), file('e')] }),
        raw(['f', 'g'], 8, { view: 3 }),
        raw(['h', 'i'], Number.NaN),
        { ...raw(['j', 'k'], 7), opened: '7' },
        raw(['only'], 7),
        raw(['1', '2', '3', '4', '5', '6'], 7),
        raw(['m', 'n'], 7, { versions: [file('m'), { name: 'n', family: 'text', path: null }] }),
        raw(['o', 'p'], 7, { versions: [file('o'), { family: 'text' }] }),
        null,
        'entry',
        [good],
        raw(['q', 'r'], 6, { versions: [file('q'), { name: 'r', family: 'folder' }] }),
      ]),
    );
    expect(list.map((e) => e.title)).toEqual(['q ⇄ r', 'a ⇄ b']);
  });

  it('drops a bad selection and unknown fields but keeps the entry, with id and title rebuilt', () => {
    const [entry] = loadRecent(
      stored([
        raw(['a', 'b'], 5, { id: 'forged', title: 'x', extra: 1, selection: { left: 1, right: 1, base: 0 } }),
      ]),
    );
    expect(entry).toEqual(makeRecentEntry([file('a'), file('b')], 'split', 5));
    expect(Object.keys(entry)).toEqual(['id', 'title', 'versions', 'view', 'opened']);
  });

  it('keeps the newer of two equal ids, the earlier one on a tie, then sorts newest first', () => {
    const list = loadRecent(
      stored([
        raw(['x', 'y'], 5, { view: 'first' }),
        raw(['a', 'b'], 3),
        raw(['z', 'w'], 5),
        raw(['b', 'a'], 5, { view: 'newer' }),
        raw(['y', 'x'], 5, { view: 'tie' }),
      ]),
    );
    expect(list.map((e) => [e.title, e.view])).toEqual([
      ['x ⇄ y', 'first'],
      ['z ⇄ w', 'split'],
      ['b ⇄ a', 'newer'],
    ]);
  });

  it('keeps the 20 newest', () => {
    const many = Array.from({ length: 25 }, (_, i) => raw([`a${i}`, `b${i}`], i));
    const list = loadRecent(stored(many));
    expect(list).toHaveLength(20);
    expect(list[0].opened).toBe(24);
    expect(list[19].opened).toBe(5);
  });
});

describe('addRecent', () => {
  const entry = (names: string[], opened: number) =>
    makeRecentEntry(
      names.map((n) => file(n)),
      'split',
      opened,
    );

  it('leaves one entry when the same files come back in another order, with the later title and time', () => {
    let list: RecentEntry[] = addRecent([], entry(['a.md', 'b.md'], 1));
    list = addRecent(list, entry(['c.md', 'd.md'], 2));
    list = addRecent(list, entry(['b.md', 'a.md'], 3));
    expect(list.map((e) => [e.title, e.opened])).toEqual([
      ['b.md ⇄ a.md', 3],
      ['c.md ⇄ d.md', 2],
    ]);
  });

  it('pushes out the oldest with the 21st distinct comparison', () => {
    let list: RecentEntry[] = [];
    for (let i = 1; i <= 21; i++) list = addRecent(list, entry([`a${i}`, `b${i}`], i));
    expect(list).toHaveLength(20);
    expect(list.map((e) => e.opened)).toEqual(Array.from({ length: 20 }, (_, i) => 21 - i));
  });

  it('keeps the new entry ahead of an equal time', () => {
    const list = addRecent([entry(['x', 'y'], 7)], entry(['a', 'b'], 7));
    expect(list.map((e) => e.title)).toEqual(['a ⇄ b', 'x ⇄ y']);
  });
});

describe('labels', () => {
  it.each([
    [0, '刚刚'],
    [30_000, '刚刚'],
    [-5 * MINUTE, '刚刚'],
    [MINUTE, '1 分钟前'],
    [59 * MINUTE + 59_000, '59 分钟前'],
    [61 * MINUTE, '1 小时前'],
    [1439 * MINUTE, '23 小时前'],
    [1440 * MINUTE, '1 天前'],
    [3 * 1440 * MINUTE + 5, '3 天前'],
  ])('%i ms after recording reads %s', (elapsed, label) => {
    expect(recentAgeLabel(1_000_000, 1_000_000 + elapsed)).toBe(label);
  });

  it('lists distinct family short names in order', () => {
    const folders = makeRecentEntry(
      [
        { name: 'a', path: '/a', family: 'folder' },
        { name: 'b', path: '/b', family: 'folder' },
      ],
      'folder',
      1,
    );
    const mixed = makeRecentEntry(
      [file('a', 'presentation'), file('b', 'table'), file('c', 'presentation')],
      'x',
      1,
    );
    expect(recentFamilies(folders)).toBe('文件夹');
    expect(recentFamilies(mixed)).toBe('PPT / 表格');
  });
});
