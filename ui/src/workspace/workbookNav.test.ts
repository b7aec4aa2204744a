import { describe, expect, it } from 'vitest';
import { cellMarkLookup } from './cellMarks';
import { cellAddressLabel, cellSegments, cellValueLabel } from './cellText';
import {
  carrySelection,
  firstSheetToShow,
  gridFindHits,
  listedCount,
  placeOfChange,
  stepWithin,
  workbookPager,
} from './workbookNav';
import type { Cell, CellEntry, SheetComparison } from './workbookTypes';

const letters = (i: number) =>
  i < 26 ? String.fromCharCode(65 + i) : `A${String.fromCharCode(65 + i - 26)}`;
const cell = (column: number, row: number, value: string, type: Cell['type'] = 'text'): Cell => ({
  address: `${letters(column)}${row}`,
  column,
  type,
  value,
});

// A sheet of `rowCount` data rows under a header, `columnCount` wide; `changed` lists
// [row number, column] cells whose value changed from "o" to "n" (the changes in row order).
// Every data row is listed; with the filter only the rows that hold a change.
function sheet(
  name: string,
  rowCount: number,
  columnCount: number,
  changed: [number, number][] = [],
): SheetComparison {
  const changes: CellEntry[] = changed.map(([row, column], changeIndex) => ({
    before: cell(column, row, 'o'),
    after: cell(column, row, 'n'),
    changeIndex,
  }));
  const changedRows = [...new Set(changed.map(([row]) => row))];
  const columns = Array.from({ length: columnCount }, (_, c) => ({ before: c, after: c, label: letters(c) }));
  return {
    before: { name },
    after: { name },
    name,
    status: 'paired',
    changes,
    columns,
    shiftedRows: 0,
    header: null,
    rowCount,
    changedRowCount: changedRows.length,
    changePlaces: changed.map(([row, column]) => [row - 2, changedRows.indexOf(row), column]),
    movedRows: [],
  };
}

describe('pages and column groups', () => {
  it('places a change by its row among the listed rows and its column group of 24', () => {
    const s = sheet('S', 200, 30, [
      [3, 1],
      [170, 25],
    ]);
    expect(listedCount(s, false)).toBe(200);
    expect(placeOfChange(s, false, 0)).toEqual({ page: 0, group: 0 });
    // Row 170 is the 169th listed row (page 3 of 80-row pages); column 26 is in the second group.
    expect(placeOfChange(s, false, 1)).toEqual({ page: 2, group: 1 });
    // With only changed rows listed both changes share the first page.
    expect(listedCount(s, true)).toBe(2);
    expect(placeOfChange(s, true, 1)).toEqual({ page: 0, group: 1 });
    // A change of the header row opens the first page; a change that is not there, the start.
    s.changePlaces[1] = [-1, -1, 25];
    expect(placeOfChange(s, false, 1)).toEqual({ page: 0, group: 1 });
    expect(placeOfChange(s, false, 7)).toEqual({ page: 0, group: 0 });
  });
});

describe('the workbook stepper', () => {
  it('counts within the sheet and stops at both ends', () => {
    const s = sheet('S', 5, 2, [
      [2, 0],
      [4, 1],
      [5, 1],
    ]);
    expect(workbookPager(s, 0)).toEqual({ show: true, text: '1 / 3', canPrev: false, canNext: true });
    expect(workbookPager(s, 2)).toEqual({ show: true, text: '3 / 3', canPrev: true, canNext: false });
    expect(workbookPager(sheet('T', 2, 2), 0).show).toBe(false);
    expect([stepWithin(2, 3, 1), stepWithin(0, 3, -1), stepWithin(1, 3, 1)]).toEqual([2, 0, 2]);
  });
});

describe('which sheet shows', () => {
  const quiet = sheet('安静', 2, 2);
  const busy = sheet('改动', 2, 2, [[2, 1]]);

  it('opens on the first sheet with changes, one side only or shifted rows', () => {
    expect(firstSheetToShow([quiet, busy])).toBe('改动');
    expect(firstSheetToShow([quiet, { ...quiet, name: '新', status: 'added' }])).toBe('新');
    expect(firstSheetToShow([quiet, { ...quiet, name: '移', shiftedRows: 1 }])).toBe('移');
    expect(firstSheetToShow([quiet])).toBe('安静');
  });

  it('keeps the same cell when a version stays on a side of the new pair', () => {
    // A ↔ B on sheet 改动 at its only change (B2); then A ↔ C, where C's sheet has changes at
    // A2 and B2: B2 stays current.
    const previous = {
      selection: { of: 'k1', leftId: 'A', rightId: 'B', name: '改动' },
      sheets: [quiet, busy],
      change: 0,
    };
    const next = sheet('改动', 2, 2, [
      [2, 0],
      [2, 1],
    ]);
    expect(carrySelection(previous, { leftId: 'A', rightId: 'C', sheets: [quiet, next] })).toEqual({
      name: '改动',
      change: 1,
    });
    // Swapped sides: A is now on the right, its sheet and address are found there.
    expect(carrySelection(previous, { leftId: 'C', rightId: 'A', sheets: [next] })).toEqual({
      name: '改动',
      change: 1,
    });
    // The sheet is there but the cell did not change: the same sheet at its first change.
    expect(
      carrySelection(previous, { leftId: 'A', rightId: 'C', sheets: [quiet, sheet('改动', 2, 2, [[2, 0]])] }),
    ).toEqual({
      name: '改动',
      change: 0,
    });
    // No version in common: the sheet of the same name ignoring case, else the first to show.
    expect(
      carrySelection(previous, {
        leftId: 'D',
        rightId: 'E',
        sheets: [quiet, { ...busy, name: '改动'.toLowerCase() }],
      }).name,
    ).toBe('改动');
    expect(
      carrySelection(
        { ...previous, selection: { ...previous.selection, name: 'Data' } },
        { leftId: 'D', rightId: 'E', sheets: [{ ...quiet, name: 'data' }] },
      ).name,
    ).toBe('data');
    expect(carrySelection(null, { leftId: 'A', rightId: 'B', sheets: [quiet, busy] })).toEqual({
      name: '改动',
      change: 0,
    });
  });
});

describe('cell texts', () => {
  const one = (type: Cell['type']): Cell => ({ address: 'B2', column: 1, type, value: '1' });

  it.each([
    [
      'a type change without segments shows both typed values',
      { before: one('number'), after: one('text'), changeIndex: 0 },
      false,
      [
        { type: 'd', text: '数值 · 1' },
        { type: 'a', text: '文本 · 1' },
      ],
    ],
    [
      'segments from the core are shown as they are',
      {
        before: one('text'),
        after: { ...one('text'), value: '2' },
        changeIndex: 0,
        segments: [
          { type: 'd', text: '1' },
          { type: 'a', text: '2' },
        ],
      },
      false,
      [
        { type: 'd', text: '1' },
        { type: 'a', text: '2' },
      ],
    ],
    [
      'a cell of an added row is plain',
      { after: one('text'), changeIndex: 3 },
      true,
      [{ type: 'e', text: '1' }],
    ],
    [
      'a removed cell in a kept row is struck with its value',
      { before: { ...one('text'), value: '' }, changeIndex: 0 },
      false,
      [{ type: 'd', text: '（空文本）' }],
    ],
    [
      'an unchanged cell shows the right value',
      { before: one('number'), after: { ...one('number'), value: '7' } },
      false,
      [{ type: 'e', text: '7' }],
    ],
  ] as const)('%s', (_why, entry, wholeRow, expected) => {
    expect(cellSegments(entry as CellEntry, wholeRow)).toEqual(expected);
  });

  it('labels values and locations', () => {
    expect(cellValueLabel(undefined)).toBe('—');
    expect(cellValueLabel({ ...one('formula'), value: '=A1' })).toBe('公式 · =A1');
    expect(cellAddressLabel({ before: one('text'), after: { ...one('text'), address: 'B3' } })).toBe(
      'B2 → B3',
    );
    expect(cellAddressLabel({ before: one('text') })).toBe('B2');
  });
});

describe('find hits of the grid', () => {
  it('reads the core hits into items with the cells they are drawn in', () => {
    const sheets = [sheet('一', 2, 2), sheet('二', 1, 1)];
    // A header hit, two hits in one cell of the second sheet, one for a sheet not shown here.
    const found = gridFindHits([0, -1, 1, 0, 1, 1, 0, 0, 2, 4, 1, 0, 0, 6, 8, 5, 0, 0, 0, 1], sheets);
    expect(found.hits).toEqual([
      { item: 0, start: 0, end: 1 },
      { item: 1, start: 2, end: 4 },
      { item: 2, start: 6, end: 8 },
    ]);
    expect(found.ids).toEqual(['0:-1:1', '1:0:0', '1:0:0']);
    expect(found.places).toEqual([
      { sheet: '一', position: -1, column: 1 },
      { sheet: '二', position: 0, column: 0 },
      { sheet: '二', position: 0, column: 0 },
    ]);
  });
});

describe('marks read back from cell change keys', () => {
  it('finds a cell by both addresses of this pair and sheet only', () => {
    const marks = {
      '["cell","L","R","S","B2","B3"]': 'ok' as const,
      '["cell","L","R","S",null,"D3"]': 'doubt' as const,
      '["cell","L","X","S","A1","A1"]': 'ok' as const,
      'not json': 'ok' as const,
    };
    const markOf = cellMarkLookup(marks, 'L', 'R', 'S');
    expect(markOf({ before: cell(1, 2, 'a'), after: { ...cell(1, 3, 'b') } })).toBe('ok');
    expect(markOf({ after: cell(3, 3, 'c') })).toBe('doubt');
    expect(markOf({ before: cell(0, 1, 'a'), after: cell(0, 1, 'a') })).toBeUndefined();
  });
});
