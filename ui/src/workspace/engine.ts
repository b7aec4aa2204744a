// The core's comparison operations as the workspace calls them. An interface so the state
// logic that needs answers (jumps from the overview) runs in tests against a fake.
import { failureMessage, invoke, invokeWithCode, type Failure, type FailureCode } from '../bridge';
import type { Version } from '../intake/types';
import type { CompareOptions } from './comparison';
import type { ImageStats, Overview, OverviewRow, PairDiff, Redline } from './engineTypes';
import { allLines } from './lineStore';
import { expandPairDiff, type CompactPairDiff } from './pairRows';
import type { CellEntry, RowsPage, WorkbookComparison } from './workbookTypes';

// Lines diffed as they are given (a sheet's text, a page's lines) and the id their side goes by.
export interface SheetTextSide {
  id: string;
  lines: string[];
}

export interface WorkspaceEngine {
  alignVersions(left: Version, right: Version, options: CompareOptions): Promise<PairDiff>;
  buildOverview(versions: readonly Version[], baseId: string): Promise<Overview>;
  findPairChange(row: OverviewRow, versionId: string, diff: PairDiff): Promise<number | null>;
  buildRedlineBlocks(key: string, left: Version, right: Version, diff: PairDiff): Promise<Redline>;
  // The core decodes the two pictures it holds; with `diff` it also serves the difference picture.
  compareImages(left: Version, right: Version, diff: boolean): Promise<ImageStats>;
  // The core compares the sheets it holds for the versions (the sheets travel when it does not)
  // and keeps the comparison under the answer's token.
  compareWorkbooks(
    left: Version,
    right: Version,
    byAddress: boolean,
    options: CompareOptions,
  ): Promise<WorkbookComparison>;
  // Listed rows [from, from + count) of a kept comparison's sheet; null once the core no longer
  // keeps the comparison (the caller asks for it again).
  sheetRows(
    comparison: string,
    sheet: number,
    from: number,
    count: number,
    changedOnly: boolean,
  ): Promise<RowsPage | null>;
  // Find hits over every sheet of a kept comparison, five numbers each (sheet, position or −1
  // for the header, display column, start, end); null as for sheetRows.
  findSheetCells(comparison: string, query: string, changedOnly: boolean): Promise<number[] | null>;
  // The text lines of a version's sheet (none without a sheet), from the sheets the core holds.
  sheetToLines(version: Version, sheet: string | null): Promise<string[]>;
  alignSheetTexts(left: SheetTextSide, right: SheetTextSide, options: CompareOptions): Promise<PairDiff>;
  // The key a cell change's mark hangs on.
  cellChangeKey(leftId: string, rightId: string, sheetName: string, entry: CellEntry): Promise<string>;
}

// A side sent in full: a record that came with its first lines only gets the others first.
const side = async (v: Version) => ({ id: v.id, lines: await allLines(v) });
const sheetsSide = (v: Version) => v.sheets ?? [];

// The core keeps the lines of the versions it read: a side can name its version by id instead
// of sending a big text back. The core refuses with this code once the version is released (or
// never held it, as for pasted text); those sides are sent in full.
const LINES_NOT_HELD: FailureCode = 'lines-not-held';
const notHeld = new Set<string>();
const heldSide = (v: Version) => ({ id: v.id, heldLines: true });

// A version whose held copy no longer matches the UI's is sent in full from now on.
export const forgetHeld = (id: string): void => void notHeld.add(id);

// `call` rejects with a Failure (invokeWithCode); what this answers rejects with the message.
export async function withHeld<T>(
  versions: readonly Version[],
  held: (v: Version) => object,
  given: (v: Version) => unknown,
  call: (sides: unknown[]) => Promise<T>,
): Promise<T> {
  try {
    return await call(await Promise.all(versions.map((v) => (notHeld.has(v.id) ? given(v) : held(v)))));
  } catch (failure) {
    if ((failure as Failure).code !== LINES_NOT_HELD) throw failureMessage(failure);
    versions.forEach((v) => notHeld.add(v.id));
    return Promise.all(versions.map(given))
      .then(call)
      .catch((again: unknown) => {
        throw failureMessage(again);
      });
  }
}

const COMPARISON_NOT_HELD: FailureCode = 'comparison-not-held';

// A call on a kept workbook comparison: null when the core dropped it, else the answer.
async function onKept<T>(call: () => Promise<T>): Promise<T | null> {
  try {
    return await call();
  } catch (failure) {
    if ((failure as Failure).code === COMPARISON_NOT_HELD) return null;
    throw failureMessage(failure);
  }
}

const withHeldLines = <T>(versions: readonly Version[], call: (sides: unknown[]) => Promise<T>) =>
  withHeld(versions, heldSide, side, call);

// Only the fields the core reads from a pair diff's rows travel back to it.
const rowsOnly = (diff: PairDiff) => ({
  rows: diff.rows.map(({ kind, leftIdx, rightIdx, changeIdx, mergedSegs }) =>
    mergedSegs ? { kind, leftIdx, rightIdx, changeIdx, mergedSegs } : { kind, leftIdx, rightIdx, changeIdx },
  ),
});

const redlineSide = async (v: Version) => ({
  lines: await allLines(v),
  headings: v.headings ?? {},
  paragraphs: v.paragraphs ?? {},
});

export const hostEngine: WorkspaceEngine = {
  alignVersions: (left, right, options) =>
    withHeldLines([left, right], ([l, r]) =>
      invokeWithCode<CompactPairDiff>('align_versions', { left: l, right: r, options, compact: true }),
    ).then(expandPairDiff),
  buildOverview: (versions, baseId) =>
    withHeldLines(versions, (sides) => invokeWithCode('build_overview', { versions: sides, baseId })),
  findPairChange: (row, versionId, diff) =>
    invoke('find_pair_change', {
      row: { type: row.type, baseLineIdx: row.baseLineIdx, insertRanges: row.insertRanges },
      versionId,
      pairDiff: rowsOnly(diff),
    }),
  buildRedlineBlocks: async (key, left, right, diff) =>
    invoke('build_redline_blocks', {
      key,
      left: await redlineSide(left),
      right: await redlineSide(right),
      pairDiff: rowsOnly(diff),
      pageMode: false,
    }),
  compareImages: (left, right, diff) =>
    invoke('compare_image_versions', { left: left.id, right: right.id, diff }),
  compareWorkbooks: (left, right, byAddress, options) =>
    withHeld(
      [left, right],
      (v) => ({ id: v.id, heldSheets: true }),
      sheetsSide,
      ([l, r]) =>
        invokeWithCode('workbook_comparison', { leftSheets: l, rightSheets: r, byAddress, options }),
    ),
  sheetRows: (comparison, sheet, from, count, changedOnly) =>
    onKept(() => invokeWithCode('sheet_rows', { comparison, sheet, from, count, changedOnly })),
  findSheetCells: (comparison, query, changedOnly) =>
    onKept(() => invokeWithCode('find_sheet_cells', { comparison, query, changedOnly })),
  sheetToLines: (version, name) =>
    name === null
      ? Promise.resolve([])
      : withHeld(
          [version],
          (v) => ({ version: v.id }),
          // A record that carries its cells (only sizes come from the core: it then answers
          // why the sheet cannot be read).
          (v) => ({ sheet: v.sheets?.find((s) => s.name === name) ?? null }),
          ([side]) => invokeWithCode<string[]>('sheet_to_lines', { ...(side as object), name }),
        ),
  alignSheetTexts: (left, right, options) => invoke('align_versions', { left, right, options }),
  cellChangeKey: (leftId, rightId, sheetName, { before, after }) =>
    invoke('cell_change_key', { leftId, rightId, sheetName, entry: { before, after } }),
};
