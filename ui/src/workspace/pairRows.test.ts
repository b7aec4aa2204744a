import { describe, expect, it } from 'vitest';
import type { AlignRow } from './engineTypes';
import { expandPairDiff, type CompactPairDiff } from './pairRows';

const s = (leftIdx: number | null, rightIdx: number | null): AlignRow => ({
  kind: 's',
  leftIdx,
  rightIdx,
  changeIdx: null,
});

describe('compact pair diffs', () => {
  it('spell each unchanged run out as rows and keep every other row and the blocks as they are', () => {
    const modified: AlignRow = {
      kind: 'm',
      leftIdx: 2,
      rightIdx: 2,
      changeIdx: 0,
      segsA: [{ type: 'd', text: 'c' }],
      segsB: [{ type: 'a', text: 'x' }],
      mergedSegs: [
        { type: 'd', text: 'c' },
        { type: 'a', text: 'x' },
      ],
    };
    const added: AlignRow = { kind: 'a', leftIdx: null, rightIdx: 5, changeIdx: 1 };
    const changes = [
      { index: 0, rows: [2] },
      { index: 1, rows: [5] },
    ] as unknown as CompactPairDiff['changes'];
    const diff = expandPairDiff({
      rows: [[0, 0, 2], modified, s(null, 3), [3, 4, 1], added, [4, 6, 3]],
      changes,
    });
    expect(diff.rows).toEqual([
      s(0, 0),
      s(1, 1),
      modified,
      s(null, 3),
      s(3, 4),
      added,
      s(4, 6),
      s(5, 7),
      s(6, 8),
    ]);
    expect(diff.rows[2]).toBe(modified);
    expect(diff.changes).toBe(changes);
    // The block row positions point at their rows in the spelled-out list.
    for (const block of changes) for (const r of block.rows) expect(diff.rows[r].changeIdx).toBe(block.index);
  });

  it('give an empty pair no rows', () => {
    expect(expandPairDiff({ rows: [], changes: [] })).toEqual({ rows: [], changes: [] });
  });
});
