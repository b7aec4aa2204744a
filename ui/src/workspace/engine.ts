// The core's comparison operations as the workspace calls them. An interface so the state
// logic that needs answers (jumps from the overview) runs in tests against a fake.
import { invoke } from '../bridge';
import type { Version } from '../intake/types';
import type { CompareOptions } from './comparison';
import type { Overview, OverviewRow, PairDiff, Redline } from './engineTypes';

export interface WorkspaceEngine {
  alignVersions(left: Version, right: Version, options: CompareOptions): Promise<PairDiff>;
  buildOverview(versions: readonly Version[], baseId: string): Promise<Overview>;
  findPairChange(row: OverviewRow, versionId: string, diff: PairDiff): Promise<number | null>;
  buildRedlineBlocks(key: string, left: Version, right: Version, diff: PairDiff): Promise<Redline>;
}

const side = (v: Version) => ({ id: v.id, lines: v.lines ?? [] });

// Only the fields the core reads from a pair diff's rows travel back to it.
const rowsOnly = (diff: PairDiff) => ({
  rows: diff.rows.map(({ kind, leftIdx, rightIdx, changeIdx, mergedSegs }) =>
    mergedSegs ? { kind, leftIdx, rightIdx, changeIdx, mergedSegs } : { kind, leftIdx, rightIdx, changeIdx },
  ),
});

const redlineSide = (v: Version) => ({
  lines: v.lines ?? [],
  headings: v.headings ?? {},
  paragraphs: v.paragraphs ?? {},
});

export const hostEngine: WorkspaceEngine = {
  alignVersions: (left, right, options) =>
    invoke('align_versions', { left: side(left), right: side(right), options }),
  buildOverview: (versions, baseId) => invoke('build_overview', { versions: versions.map(side), baseId }),
  findPairChange: (row, versionId, diff) =>
    invoke('find_pair_change', {
      row: { type: row.type, baseLineIdx: row.baseLineIdx, insertRanges: row.insertRanges },
      versionId,
      pairDiff: rowsOnly(diff),
    }),
  buildRedlineBlocks: (key, left, right, diff) =>
    invoke('build_redline_blocks', {
      key,
      left: redlineSide(left),
      right: redlineSide(right),
      pairDiff: rowsOnly(diff),
      pageMode: false,
    }),
};
