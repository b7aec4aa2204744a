import { describe, expect, it } from 'vitest';
import type { AlignRow, PairDiff } from '../workspace/engineTypes';
import { focusLines, sideLines } from './sideLines';

const row = (
  kind: AlignRow['kind'],
  leftIdx: number | null,
  rightIdx: number | null,
  changeIdx: number | null,
) => ({
  kind,
  leftIdx,
  rightIdx,
  changeIdx,
});
const change = (index: number, rows: number[]) => ({
  index,
  kind: 'm' as const,
  sig: '',
  rows,
  leftText: '',
  rightText: '',
  changeTag: '',
  lineLabel: '',
});

// L0=R0 same; R1, R2 inserted (change 0); L1=R3 same; L2 deleted (change 1); L3~R4 modified
// (change 2); L4=R5 same.
const diff: PairDiff = {
  rows: [
    row('s', 0, 0, null),
    row('a', null, 1, 0),
    row('a', null, 2, 0),
    row('s', 1, 3, null),
    row('d', 2, null, 1),
    {
      ...row('m', 3, 4, 2),
      segsA: [{ type: 'd', text: 'x' }],
      segsB: [{ type: 'a', text: 'y' }],
    },
    row('s', 4, 5, null),
  ],
  changes: [change(0, [1, 2]), change(1, [4]), change(2, [5])],
};

describe('focusLines', () => {
  it.each([
    { why: 'an insertion seen from the right: its first line', index: 0, side: 'after', focus: [1, null] },
    {
      why: 'an insertion seen from the left: the line after the insertion point',
      index: 0,
      side: 'before',
      focus: [null, 1],
    },
    { why: 'a deletion seen from the left: the deleted line', index: 1, side: 'before', focus: [2, null] },
    { why: 'a deletion seen from the right: the next right line', index: 1, side: 'after', focus: [null, 4] },
    { why: 'a modification: its own line on each side', index: 2, side: 'after', focus: [4, null] },
    { why: 'no such change', index: 9, side: 'before', focus: [null, null] },
  ] as const)('$why', ({ index, side, focus }) => {
    const got = focusLines(diff, index, side);
    expect([got.active, got.context]).toEqual(focus);
  });

  it('falls back to the last line before the change when nothing follows it', () => {
    const tail: PairDiff = {
      rows: [row('s', 0, 0, null), row('a', null, 1, 0)],
      changes: [change(0, [1])],
    };
    expect(focusLines(tail, 0, 'before')).toEqual({ active: null, context: 0 });
  });
});

describe('sideLines', () => {
  it('maps changed lines of a side to their change, with segments for modified lines only', () => {
    const left = sideLines(diff, 'before');
    expect(Object.fromEntries(left.changeOf)).toEqual({ 2: 1, 3: 2 });
    expect([...left.segments.keys()]).toEqual([3]);
    expect(Object.fromEntries(sideLines(diff, 'after').changeOf)).toEqual({ 1: 0, 2: 0, 4: 2 });
  });
});
