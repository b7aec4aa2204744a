// The `comparison` argument of compile_report: the fields of the workspace state and of the
// engine's answers a report reads, and nothing more (version lines and alignment rows stay
// here; the report needs only the change blocks' texts, the overview's rows and groups, and the
// listed page pairs with their pages' lines).
import type { Version } from '../intake/types';
import { activeFamily, currentMode, type Comparison } from '../workspace/comparison';
import type { Overview, PairDiff } from '../workspace/engineTypes';
import type { SheetComparison, SheetTextDiff } from '../workspace/workbookTypes';

export interface ReportSources {
  pairDiff: PairDiff | null;
  overview: Overview | null;
  // Tables: the sheet comparisons and, in the plain text view, each sheet's text diff.
  workbook?: { sheets: readonly SheetComparison[]; texts: readonly SheetTextDiff[] | null } | null;
  // PDF documents and decks: the page comparison (its listed pairs and the options in force).
  pages?: ReportPages | null;
}

// The fields of a page pair a report reads; its pages travel with their lines only.
export interface ReportPagePair {
  key: string;
  location: string;
  status: string;
  leftIndex: number | null;
  rightIndex: number | null;
  before?: { lines?: string[] };
  after?: { lines?: string[] };
  missingText: boolean;
  visualChange: boolean;
  visual?: unknown;
}

export interface ReportPages {
  options: { ignoreSpace: boolean; ignoreCase: boolean } | null;
  changes: readonly ReportPagePair[];
}

const pageLines = (page: { lines?: string[] } | undefined) => page && { lines: page.lines ?? [] };

function pagesRecord(pages: ReportPages) {
  return {
    options: pages.options,
    changes: pages.changes.map((pair) => ({
      key: pair.key,
      location: pair.location,
      status: pair.status,
      leftIndex: pair.leftIndex,
      rightIndex: pair.rightIndex,
      before: pageLines(pair.before) ?? null,
      after: pageLines(pair.after) ?? null,
      missingText: pair.missingText,
      visualChange: pair.visualChange,
      visual: pair.visual ?? null,
    })),
  };
}

const blockTexts = (diff: PairDiff) =>
  diff.changes.map(({ sig, lineLabel, leftText, rightText }) => ({ sig, lineLabel, leftText, rightText }));

// What a report lists of each sheet: its cell changes and moved rows, or its text's change blocks.
function workbookRecord(book: NonNullable<ReportSources['workbook']>, plain: boolean) {
  return {
    sheets: book.sheets.map((sheet, i) => ({
      name: sheet.name,
      status: sheet.status,
      beforeName: sheet.before?.name ?? null,
      afterName: sheet.after?.name ?? null,
      ...(plain
        ? { textChanges: book.texts?.[i] ? blockTexts(book.texts[i]) : [] }
        : {
            cells: sheet.changes.map(({ before, after }) => ({
              before: before ?? null,
              after: after ?? null,
            })),
            movedRows: sheet.movedRows.map(([fromRow, toRow]) => ({ fromRow, toRow })),
          }),
    })),
  };
}

function versionFields(v: Version) {
  return {
    id: v.id,
    name: v.name,
    formatLabel: v.formatLabel,
    sizeBytes: v.sizeBytes,
    path: v.path ?? null,
    source: v.source,
    family: v.family,
  };
}

export function reportComparison(c: Comparison, sources: ReportSources): Record<string, unknown> {
  const mode = currentMode(c);
  const overview = mode === 'ov' ? sources.overview : null;
  return {
    versions: c.versions.map(versionFields),
    currentMode: mode,
    activeFamily: activeFamily(c),
    leftId: c.leftId,
    rightId: c.rightId,
    pairDiff: sources.pairDiff && { changes: blockTexts(sources.pairDiff) },
    workbook: sources.workbook ? workbookRecord(sources.workbook, mode === 'plain') : null,
    pageComparison: sources.pages ? pagesRecord(sources.pages) : null,
    overview: overview && {
      baseId: overview.baseId,
      rows: overview.rows
        .filter((row) => row.changed)
        .map((row) => ({
          key: row.key,
          type: row.type,
          baseLineIdx: row.baseLineIdx,
          baseText: row.baseText,
          changed: row.changed,
          groups: row.groups.map(({ kind, versionIds, text }) => ({ kind, versionIds, text })),
          insertRanges: row.insertRanges ?? null,
        })),
    },
  };
}
