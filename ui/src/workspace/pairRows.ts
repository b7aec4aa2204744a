// The pair diff as the core sends it to the page: each run of unchanged rows whose indices both
// advance by one is a single [leftIdx, rightIdx, count] entry, every other row a row object. A
// big pair that differs in a few places is then a small answer; its rows are spelled out here,
// once per pair diff, from numbers alone (the lines stay in the versions the page holds).
import type { AlignRow, ChangeBlock, PairDiff } from './engineTypes';

export type UnchangedRun = [leftIdx: number, rightIdx: number, count: number];

export interface CompactPairDiff {
  rows: (AlignRow | UnchangedRun)[];
  changes: ChangeBlock[];
}

export function expandPairDiff(compact: CompactPairDiff): PairDiff {
  const rows: AlignRow[] = [];
  for (const item of compact.rows) {
    if (!Array.isArray(item)) {
      rows.push(item);
      continue;
    }
    const [left, right, count] = item;
    for (let k = 0; k < count; k++)
      rows.push({ kind: 's', leftIdx: left + k, rightIdx: right + k, changeIdx: null });
  }
  return { rows, changes: compact.changes };
}
