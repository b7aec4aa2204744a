import { describe, expect, it } from 'vitest';
import type { AlignRow } from '../workspace/engineTypes';
import { anchoredPosition, paragraphAnchors } from './anchors';
import { followingTop } from './paneScroll';
import type { ParagraphMap } from './paragraphMap';

const map = (entries: [number, number][]): ParagraphMap =>
  new Map(entries.map(([line, paragraph]) => [line, { paragraph, part: 0 }]));
const row = (leftIdx: number | null, rightIdx: number | null): AlignRow => ({
  kind: leftIdx !== null && rightIdx !== null ? 's' : 'a',
  leftIdx,
  rightIdx,
  changeIdx: null,
});

describe('paragraphAnchors', () => {
  it('pairs drawn paragraphs of rows with both lines, once per paragraph', () => {
    const rows = [row(0, 0), row(1, 1), row(null, 2), row(2, 3), row(3, 4)];
    // Left lines 0 and 1 share paragraph 0 (line break); left line 3 is not drawn.
    const left = map([
      [0, 0],
      [1, 0],
      [2, 1],
    ]);
    const right = map([
      [0, 0],
      [1, 1],
      [2, 2],
      [3, 3],
      [4, 4],
    ]);
    expect(paragraphAnchors(rows, left, right)).toEqual([
      { left: 0, right: 0 },
      { left: 1, right: 3 },
    ]);
  });
});

describe('anchoredPosition', () => {
  const spans = [
    { from: 0, to: 0 },
    { from: 100, to: 160 },
    { from: 200, to: 220 },
  ];
  it.each([
    { why: 'at an anchor: its partner', position: 100, target: 160 },
    { why: 'past an anchor: the distance scaled by the gap ratio', position: 150, target: 190 },
    { why: 'before it: the first gap stretched (inserted paragraphs above)', position: 50, target: 80 },
    { why: 'past the last anchor: none to interpolate towards', position: 250, target: null },
    { why: 'above the first anchor', position: -5, target: null },
  ])('$why', ({ position, target }) => {
    expect(anchoredPosition(position, spans)).toBe(target);
  });

  it('does not divide by a zero gap', () => {
    expect(
      anchoredPosition(10, [
        { from: 10, to: 30 },
        { from: 10, to: 40 },
        { from: 20, to: 50 },
      ]),
    ).toBe(40);
  });
});

describe('followingTop', () => {
  const anchors = [{ from: 300, to: 400 }];
  it.each([
    { why: 'at the top: proportional', top: 0, target: 0 },
    { why: 'at the bottom: proportional (the other pane ends too)', top: 999.5, target: 1999 },
    { why: 'in between: through the anchors and the documents’ ends', top: 300, target: 400 },
    { why: 'between an anchor and the end', top: 650, target: 400 + (350 * 1600) / 700 },
    { why: 'never past the other pane’s end', top: 998, target: Math.min(2000, 400 + (698 * 1600) / 700) },
  ])('$why', ({ top, target }) => {
    expect(followingTop(top, 1000, 2000, anchors)).toBeCloseTo(target, 1);
  });

  it('scrolls proportionally without anchors', () => {
    expect(followingTop(250, 1000, 2000, [])).toBe(500);
  });
});
