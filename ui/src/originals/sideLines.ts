// What one side of a pair needs from the comparison: which of its lines changed and to which
// change each belongs, the segments of its modified lines, and the line to show for the active
// change. Sides are "before" (left, older) and "after" (right, newer).
import type { PairDiff, Segment } from '../workspace/engineTypes';

export type Side = 'before' | 'after';

export interface SideLines {
  changeOf: ReadonlyMap<number, number>;
  segments: ReadonlyMap<number, readonly Segment[]>;
}

const lineOn = (row: { leftIdx: number | null; rightIdx: number | null }, side: Side) =>
  side === 'before' ? row.leftIdx : row.rightIdx;

export function sideLines(diff: PairDiff, side: Side): SideLines {
  const changeOf = new Map<number, number>();
  const segments = new Map<number, readonly Segment[]>();
  for (const row of diff.rows) {
    const line = lineOn(row, side);
    if (line === null || row.changeIdx === null) continue;
    changeOf.set(line, row.changeIdx);
    const segs = side === 'before' ? row.segsA : row.segsB;
    if (segs) segments.set(line, segs);
  }
  return { changeOf, segments };
}

// The active line is this side's line of the change's first row. A change with no line there
// (an insertion seen from the left, a deletion seen from the right) gives a context line
// instead: the first line of this side after the change, else the last one before it.
export function focusLines(
  diff: PairDiff,
  changeIdx: number,
  side: Side,
): { active: number | null; context: number | null } {
  const change = diff.changes[changeIdx];
  if (!change || change.rows.length === 0) return { active: null, context: null };
  const first = change.rows[0];
  const last = change.rows[change.rows.length - 1];
  const active = lineOn(diff.rows[first], side);
  if (active !== null) return { active, context: null };
  for (let r = last + 1; r < diff.rows.length; r++) {
    const line = lineOn(diff.rows[r], side);
    if (line !== null) return { active: null, context: line };
  }
  for (let r = first - 1; r >= 0; r--) {
    const line = lineOn(diff.rows[r], side);
    if (line !== null) return { active: null, context: line };
  }
  return { active: null, context: null };
}
