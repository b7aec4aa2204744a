import { describe, expect, it } from 'vitest';
import {
  activeLineChange,
  oneSidedLine,
  pagePager,
  selectedPair,
  selectPage,
  stepPage,
  visiblePages,
} from './pageNav';
import { INITIAL_PAGE_SELECTION, type PageComparisonRecord, type PagePair } from './types';

function pair(index: number, fields: Partial<PagePair> = {}): PagePair {
  return {
    key: `k${index}`,
    index,
    leftIndex: index,
    rightIndex: index,
    status: '正文相同',
    missingText: false,
    kind: 'same',
    moved: false,
    changed: false,
    location: `第 ${index + 1} 页 → 第 ${index + 1} 页`,
    title: `t${index}`,
    visualChange: false,
    ...fields,
  };
}

// Pairs 0 and 2 unchanged, 1 and 4 changed, 3 still waiting for its visual check.
const pages = [
  pair(0),
  pair(1, { changed: true, kind: 'modified' }),
  pair(2),
  pair(3, { visual: 'pending' }),
  pair(4, { changed: true, kind: 'added', leftIndex: null }),
];
const record: PageComparisonRecord = {
  textPages: pages,
  pages,
  // Not in index order: stepping orders them itself.
  changes: [pages[4], pages[1]],
  visualPending: 1,
};
const sel = (key: string | null, onlyChanged = false) => ({ ...INITIAL_PAGE_SELECTION, key, onlyChanged });

describe('page navigation', () => {
  it('lists changed and pending pairs with the filter on', () => {
    expect(visiblePages(record, true).map((p) => p.key)).toEqual(['k1', 'k3', 'k4']);
    expect(visiblePages(record, false)).toHaveLength(5);
  });

  it.each([
    ['the selected key', 'k2', 'k2'],
    ['the first changed pair without a key', null, 'k1'],
    ['the first changed pair when the key is gone', 'gone', 'k1'],
  ])('selects %s', (_, key, expected) => {
    expect(selectedPair(pages, key)?.key).toBe(expected);
  });

  it('falls back to the first pair when nothing changed, and to none when nothing is listed', () => {
    expect(selectedPair([pair(0), pair(1)], null)?.key).toBe('k0');
    expect(selectedPair([], 'k0')).toBeNull();
    expect(selectedPair([pair(0), pair(1, { missingText: true })], null)?.key).toBe('k1');
  });

  it.each([
    ['forward from an unchanged pair', 'k2', 1, 'k4'],
    ['back from an unchanged pair', 'k2', -1, 'k1'],
    ['forward from the first pair', 'k0', 1, 'k1'],
    ['back past the first change', 'k1', -1, 'k1'],
    ['forward past the last change', 'k4', 1, 'k4'],
  ] as const)('steps %s', (_, from, delta, to) => {
    const next = stepPage(record, sel(from), delta);
    expect(next.key).toBe(to);
  });

  it('bumps the nonce and resets the line change when stepping', () => {
    const next = stepPage(record, { ...sel('k1'), lineChange: 3, nonce: 7 }, 1);
    expect(next).toMatchObject({ key: 'k4', lineChange: 0, nonce: 8 });
  });

  it('turns the filter off when selecting a pair it hides, and keeps it for a listed one', () => {
    expect(selectPage(record, sel('k1', true), 'k2', 2)).toMatchObject({
      key: 'k2',
      lineChange: 2,
      onlyChanged: false,
    });
    expect(selectPage(record, sel('k1', true), 'k3').onlyChanged).toBe(true);
  });

  it.each([
    ['a changed pair', 'k4', { show: true, text: '2 / 2', canPrev: true, canNext: false }],
    ['an unchanged pair', 'k2', { show: true, text: '– / 2', canPrev: true, canNext: true }],
    ['the first pair', 'k0', { show: true, text: '– / 2', canPrev: false, canNext: true }],
  ])('pager on %s', (_, key, expected) => {
    expect(pagePager(record, selectedPair(pages, key))).toEqual(expected);
  });

  it('hides the pager without changes', () => {
    expect(pagePager({ ...record, changes: [] }, pages[0]).show).toBe(false);
  });

  it('keeps a line change only for its own pair and only while the diff has it', () => {
    const chosen = { ...sel('k1'), lineChange: 2 };
    expect(activeLineChange(pages[1], chosen, 3)).toBe(2);
    expect(activeLineChange(pages[1], chosen, 2)).toBe(0);
    expect(activeLineChange(pages[4], chosen, 3)).toBe(0);
  });

  it('names the page of a pair present on one side only', () => {
    expect(oneSidedLine(pair(0, { rightIndex: null, leftIndex: 2 }))).toBe(
      '删除页 · 仅在左侧版本的第 3 页出现',
    );
    expect(oneSidedLine(pair(0, { leftIndex: null, rightIndex: 0 }))).toBe(
      '新增页 · 仅在右侧版本的第 1 页出现',
    );
    expect(oneSidedLine(pair(0))).toBeNull();
  });
});
