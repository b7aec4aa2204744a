// The workbook view's navigation rules as plain functions: which rows a sheet lists, its pages
// of rows and groups of columns, where the current change sits, the stepper over a sheet's cell
// changes, which sheet opens first, and how a selection carries over when the sheet pairs are
// computed again for other versions or options.
import { cellSegments } from './cellText';
import type { Hit } from './findMatch';
import type { CellEntry, RowComparison, SheetComparison } from './workbookTypes';

export const ROWS_PER_PAGE = 80;
export const COLUMNS_PER_GROUP = 24;

// How many rows the grid lists: every row but the header; with `changedOnly` only rows that
// moved or differ.
export const listedCount = (sheet: SheetComparison, changedOnly: boolean): number =>
  changedOnly ? sheet.changedRowCount : sheet.rowCount;

export const pageCount = (rows: number): number => Math.max(1, Math.ceil(rows / ROWS_PER_PAGE));
export const groupCount = (columns: number): number => Math.max(1, Math.ceil(columns / COLUMNS_PER_GROUP));

export interface Place {
  page: number;
  group: number;
}

// The page and column group holding a change: its row's position among the listed rows (a
// change in the header row is on the first page) and its display column.
export function placeOfChange(sheet: SheetComparison, changedOnly: boolean, index: number): Place {
  const place = sheet.changePlaces[index];
  if (!place) return { page: 0, group: 0 };
  const position = changedOnly ? place[1] : place[0];
  return {
    page: Math.floor(Math.max(0, position) / ROWS_PER_PAGE),
    group: Math.floor(place[2] / COLUMNS_PER_GROUP),
  };
}

// What a grid cell shows: the entry's segments (plain for rows on one side only).
export function entrySegments(row: RowComparison, entry: CellEntry) {
  return cellSegments(entry, row.status === 'added' || row.status === 'removed');
}

export interface StepperInfo {
  show: boolean;
  text: string;
  canPrev: boolean;
  canNext: boolean;
}

// Over the selected sheet's cell changes, without wrapping and without leaving the sheet.
export function workbookPager(sheet: SheetComparison | null, index: number): StepperInfo {
  const count = sheet?.changes.length ?? 0;
  if (count === 0) return { show: false, text: '—', canPrev: false, canNext: false };
  return { show: true, text: `${index + 1} / ${count}`, canPrev: index > 0, canNext: index < count - 1 };
}

export function stepWithin(index: number, count: number, delta: 1 | -1): number {
  if (count === 0) return 0;
  return Math.max(0, Math.min(count - 1, index + delta));
}

// The sheet a fresh comparison opens on: the first with changes, one-sided, or with shifted
// rows; else the first.
export function firstSheetToShow(sheets: readonly SheetComparison[]): string | null {
  const interesting = sheets.find((s) => s.changes.length > 0 || s.status !== 'paired' || s.shiftedRows > 0);
  return (interesting ?? sheets[0])?.name ?? null;
}

export interface SheetSelection {
  // The workbook comparison (its input key) the selection was made in, and its two versions.
  of: string;
  leftId: string;
  rightId: string;
  name: string;
}

export interface Carried {
  name: string | null;
  change: number;
}

type Side = 'before' | 'after';

// Where the previous selection lands in a new comparison of `leftId` ↔ `rightId`: the same cell
// when one of the old versions is again on a side and the sheet there has a change at that
// address; else the sheet of the same name (through that side, else ignoring case) at its first
// change; with nothing to carry, the first sheet worth showing.
export function carrySelection(
  previous: { selection: SheetSelection; sheets: readonly SheetComparison[] | null; change: number } | null,
  next: { leftId: string; rightId: string; sheets: readonly SheetComparison[] },
): Carried {
  if (!previous) return { name: firstSheetToShow(next.sheets), change: 0 };
  const { selection } = previous;
  const old = previous.sheets?.find((s) => s.name === selection.name) ?? null;
  const oldChange = old?.changes[previous.change];
  const sides: [string, Side][] = [
    [selection.leftId, 'before'],
    [selection.rightId, 'after'],
  ];
  let byName: string | null = null;
  for (const [versionId, oldSide] of sides) {
    const newSides: Side[] = [];
    if (next.leftId === versionId) newSides.push('before');
    if (next.rightId === versionId) newSides.push('after');
    const sheetName = old?.[oldSide]?.name;
    if (!sheetName) continue;
    for (const newSide of newSides) {
      const sheet = next.sheets.find((s) => s[newSide]?.name === sheetName);
      if (!sheet) continue;
      byName ??= sheet.name;
      const address = oldChange?.[oldSide]?.address;
      const change = address ? sheet.changes.findIndex((c) => c[newSide]?.address === address) : -1;
      if (change >= 0) return { name: sheet.name, change };
    }
  }
  if (byName) return { name: byName, change: 0 };
  const folded = selection.name.toLowerCase();
  const same = next.sheets.find((s) => s.name.toLowerCase() === folded);
  if (same) return { name: same.name, change: 0 };
  return { name: firstSheetToShow(next.sheets), change: 0 };
}

// Find hits of the grid views as the core answers them (five numbers a hit: sheet, position
// among the listed rows or −1 for the header, display column, start, end), each hit its own
// item, with the place its sheet and page are turned to.
export interface GridFindPlace {
  sheet: string;
  position: number;
  column: number;
}

export const gridFindId = (sheetIndex: number, position: number, column: number): string =>
  `${sheetIndex}:${position}:${column}`;

export function gridFindHits(
  flat: readonly number[],
  sheets: readonly SheetComparison[],
): { hits: Hit[]; ids: string[]; places: GridFindPlace[] } {
  const hits: Hit[] = [];
  const ids: string[] = [];
  const places: GridFindPlace[] = [];
  for (let i = 0; i + 4 < flat.length; i += 5) {
    const [sheet, position, column, start, end] = flat.slice(i, i + 5);
    const name = sheets[sheet]?.name;
    if (name === undefined) continue;
    hits.push({ item: ids.length, start, end });
    ids.push(gridFindId(sheet, position, column));
    places.push({ sheet: name, position, column });
  }
  return { hits, ids, places };
}
