// The core's comparison operations as the workspace calls them. An interface so the state
// logic that needs answers (jumps from the overview) runs in tests against a fake.
import { failureMessage, invoke, invokeWithCode, type Failure, type FailureCode } from '../bridge';
import type { Version } from '../intake/types';
import type { CompareOptions } from './comparison';
import type { ImageStats, Overview, OverviewRow, PairDiff, Redline } from './engineTypes';

export interface WorkspaceEngine {
  alignVersions(left: Version, right: Version, options: CompareOptions): Promise<PairDiff>;
  buildOverview(versions: readonly Version[], baseId: string): Promise<Overview>;
  findPairChange(row: OverviewRow, versionId: string, diff: PairDiff): Promise<number | null>;
  buildRedlineBlocks(key: string, left: Version, right: Version, diff: PairDiff): Promise<Redline>;
  // The core decodes the two pictures it holds; with `diff` it also serves the difference picture.
  compareImages(left: Version, right: Version, diff: boolean): Promise<ImageStats>;
}

const side = (v: Version) => ({ id: v.id, lines: v.lines ?? [] });

// The core keeps the lines of the versions it read: a side can name its version by id instead
// of sending a big text back. The core refuses with this code once the version is released (or
// never held it, as for pasted text); those sides are sent in full.
const LINES_NOT_HELD: FailureCode = 'lines-not-held';
const notHeld = new Set<string>();
const heldSide = (v: Version) => (notHeld.has(v.id) ? side(v) : { id: v.id, heldLines: true });

// `call` rejects with a Failure (invokeWithCode); what this answers rejects with the message.
async function withHeldLines<T>(
  versions: readonly Version[],
  call: (sides: object[]) => Promise<T>,
): Promise<T> {
  try {
    return await call(versions.map(heldSide));
  } catch (failure) {
    if ((failure as Failure).code !== LINES_NOT_HELD) throw failureMessage(failure);
    versions.forEach((v) => notHeld.add(v.id));
    return call(versions.map(side)).catch((again: unknown) => {
      throw failureMessage(again);
    });
  }
}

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
    withHeldLines([left, right], ([l, r]) =>
      invokeWithCode('align_versions', { left: l, right: r, options }),
    ),
  buildOverview: (versions, baseId) =>
    withHeldLines(versions, (sides) => invokeWithCode('build_overview', { versions: sides, baseId })),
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
  compareImages: (left, right, diff) =>
    invoke('compare_image_versions', { left: left.id, right: right.id, diff }),
};
