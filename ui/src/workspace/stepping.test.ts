import { describe, expect, it } from 'vitest';
import { startComparison, type Comparison } from './comparison';
import type { Overview, OverviewRow } from './engineTypes';
import { pagerInfo, stepChange } from './stepping';
import { diffOfKinds, textVersion } from './testing';

const [A, B, C] = ['a', 'b', 'c'].map((id) => textVersion(id));
const pair = startComparison(null, [A, B], null)!.comparison!;

describe('text stepper over the pair diff', () => {
  const diff = diffOfKinds(['d', 'a', 'm', 'a']);
  const at = (activeChangeIdx: number, filter: Comparison['filter'] = 'all') =>
    ({ ...pair, activeChangeIdx, filter }) as Comparison;
  const derived = { pairDiff: diff, overview: null };

  it.each([
    ['first of four', at(0), { text: '1 / 4', canPrev: false, canNext: true }],
    ['last of four', at(3), { text: '4 / 4', canPrev: true, canNext: false }],
    ['position within the filtered list', at(3, 'a'), { text: '2 / 2', canPrev: true, canNext: false }],
    ['current change outside the filter', at(0, 'a'), { text: '– / 2', canPrev: false, canNext: true }],
  ])('pager: %s', (_why, c, info) => {
    expect(pagerInfo(c, derived)).toEqual({ show: true, ...info });
  });

  it('a pair without differences reads "– / 0" with both buttons off', () => {
    expect(pagerInfo(pair, { pairDiff: { rows: [], changes: [] }, overview: null })).toEqual({
      show: true,
      text: '– / 0',
      canPrev: false,
      canNext: false,
    });
    expect(stepChange(pair, { pairDiff: { rows: [], changes: [] }, overview: null }, 1)).toBe(pair);
  });

  it.each([
    ['+1 moves on and flashes', at(0), 1, 1],
    ['−1 clamps at the start', at(0), -1, 0],
    ['+1 clamps at the end', at(3), 1, 3],
    ['+1 from outside the filter goes to its first', at(0, 'a'), 1, 1],
    ['−1 from outside the filter goes to its last', at(0, 'a'), -1, 3],
    ['steps skip kinds the filter hides', at(1, 'a'), 1, 3],
  ] as const)('step: %s', (_why, c, delta, to) => {
    const next = stepChange(c, derived, delta);
    expect(next.activeChangeIdx).toBe(to);
    expect(next.flashNonce).toBe(c.flashNonce + 1);
    expect(next.filter).toBe(c.filter);
  });

  it('images have no stepper', () => {
    const img = { ...pair, versions: [textVersion('i', [], 'image'), textVersion('j', [], 'image')] };
    expect(pagerInfo(img, derived)).toEqual({ show: false, text: '—', canPrev: false, canNext: false });
    expect(stepChange(img, derived, 1)).toBe(img);
  });
});

describe('overview stepper over changed rows', () => {
  const row = (key: string, changed: boolean): OverviewRow => ({
    key,
    type: 'line',
    baseLineIdx: 0,
    baseText: key,
    isHeading: false,
    changed,
    statuses: {},
    groups: [],
  });
  const overview: Overview = {
    baseId: 'a',
    otherIds: ['b', 'c'],
    rows: [row('r0', false), row('r1', true), row('r2', false), row('r3', true), row('r4', true)],
    changedLineCount: 3,
    insertBlockCount: 0,
    allChangedCount: 0,
    perVersionChangeCount: {},
  };
  const ov = { ...startComparison(null, [A, B, C], null)!.comparison! };
  const derived = { pairDiff: diffOfKinds(['m']), overview };
  const selected = (key: string | null) => ({ ...ov, selectedOvKey: key });

  it.each([
    ['nothing selected counts as the first row', null, { text: '1 / 3', canPrev: false, canNext: true }],
    ['middle row', 'r3', { text: '2 / 3', canPrev: true, canNext: true }],
    ['last row', 'r4', { text: '3 / 3', canPrev: true, canNext: false }],
    ['an unchanged selected row is like none', 'r2', { text: '1 / 3', canPrev: false, canNext: true }],
  ])('pager: %s', (_why, key, info) => {
    expect(pagerInfo(selected(key), derived)).toEqual({ show: true, ...info });
  });

  it.each([
    ['+1 with nothing selected goes to the second changed row', null, 1, 'r3'],
    ['−1 with nothing selected stays on the first', null, -1, 'r1'],
    ['+1 at the last stays there', 'r4', 1, 'r4'],
    ['−1 moves back', 'r4', -1, 'r3'],
  ] as const)('step: %s', (_why, key, delta, to) => {
    const next = stepChange(selected(key), derived, delta);
    expect(next.selectedOvKey).toBe(to);
    expect(next.overviewFocus).toEqual({ key: to, tick: 1 });
  });

  it('hides with no changed rows, and falls back to the pair diff before the overview arrives', () => {
    const quiet = { ...overview, rows: [row('r0', false)] };
    expect(pagerInfo(ov, { pairDiff: null, overview: quiet }).show).toBe(false);
    expect(pagerInfo(ov, { pairDiff: diffOfKinds(['m', 'm']), overview: null }).text).toBe('1 / 2');
  });
});

describe('page stepper of PDFs and decks', () => {
  const [P, Q] = ['p', 'q'].map((id) => textVersion(id, [], 'pdf'));
  const pdf = startComparison(null, [P, Q], null)!.comparison!;
  const pagePair = (index: number, changed: boolean) => ({
    key: `k${index}`,
    index,
    leftIndex: index,
    rightIndex: index,
    status: changed ? '正文修改' : '正文相同',
    missingText: false,
    kind: changed ? ('modified' as const) : ('same' as const),
    moved: false,
    changed,
    location: '',
    title: '',
    visualChange: false,
  });
  const pages = [pagePair(0, false), pagePair(1, true), pagePair(2, true)];
  const derived = {
    pairDiff: null,
    overview: null,
    pages: { textPages: pages, pages, changes: pages.slice(1), visualPending: 0 },
  };

  it('walks the changed page pairs, not the text changes', () => {
    expect(pagerInfo(pdf, derived)).toEqual({ show: true, text: '1 / 2', canPrev: false, canNext: true });
    const next = stepChange(pdf, derived, 1);
    expect(next.page.key).toBe('k2');
    expect(pagerInfo(next, derived).text).toBe('2 / 2');
  });

  it('stays hidden until the page comparison has arrived', () => {
    expect(pagerInfo(pdf, { pairDiff: null, overview: null }).show).toBe(false);
    expect(stepChange(pdf, { pairDiff: null, overview: null }, 1)).toBe(pdf);
  });
});
