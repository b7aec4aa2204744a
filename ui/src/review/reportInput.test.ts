import { describe, expect, it } from 'vitest';
import { startComparison } from '../workspace/comparison';
import { diffOfKinds, textVersion } from '../workspace/testing';
import type { SheetComparison, SheetTextDiff } from '../workspace/workbookTypes';
import { reportComparison } from './reportInput';

const price = (address: string, value: string) => ({ address, column: 1, type: 'number' as const, value });

// One paired sheet with a changed cell and a moved row; one sheet on the right only.
const sheets: SheetComparison[] = [
  {
    before: { name: '价格' },
    after: { name: '价格' },
    name: '价格',
    status: 'paired',
    changes: [{ before: price('B2', '5'), after: price('B3', '6'), changeIndex: 0 }],
    columns: [],
    shiftedRows: 2,
    header: null,
    rowCount: 3,
    changedRowCount: 2,
    changePlaces: [[0, 0, 1]],
    movedRows: [[2, 3]],
  },
  {
    after: { name: '新表' },
    name: '新表',
    status: 'added',
    changes: [],
    columns: [],
    shiftedRows: 0,
    header: null,
    rowCount: 0,
    changedRowCount: 0,
    changePlaces: [],
    movedRows: [],
  },
];

const comparison = (mode: 'aligned' | 'plain') =>
  startComparison(null, [textVersion('L', [], 'table'), textVersion('R', [], 'table')], null, { mode })!
    .comparison!;

describe('the workbook a report is compiled from', () => {
  it('gives the grid views every cell change and the moved rows only', () => {
    const record = reportComparison(comparison('aligned'), {
      pairDiff: null,
      overview: null,
      workbook: { sheets, texts: null },
    });
    expect(record.currentMode).toBe('aligned');
    expect(record.workbook).toEqual({
      sheets: [
        {
          name: '价格',
          status: 'paired',
          beforeName: '价格',
          afterName: '价格',
          cells: [{ before: price('B2', '5'), after: price('B3', '6') }],
          movedRows: [{ fromRow: 2, toRow: 3 }],
        },
        { name: '新表', status: 'added', beforeName: null, afterName: '新表', cells: [], movedRows: [] },
      ],
    });
  });

  it("gives the plain view each sheet's text change blocks", () => {
    const texts: SheetTextDiff[] = [
      { ...diffOfKinds(['m']), leftLines: [], rightLines: [] },
      { ...diffOfKinds(['a', 'a']), leftLines: [], rightLines: [] },
    ];
    const record = reportComparison(comparison('plain'), {
      pairDiff: null,
      overview: null,
      workbook: { sheets, texts },
    });
    expect(record.currentMode).toBe('plain');
    const book = record.workbook as {
      sheets: { name: string; textChanges: { sig: string }[]; cells?: unknown }[];
    };
    expect(book.sheets.map((s) => [s.name, s.textChanges.map((c) => c.sig), s.cells])).toEqual([
      ['价格', ['[0]'], undefined],
      ['新表', ['[0]', '[1]'], undefined],
    ]);
  });
});

describe('the page comparison a report is compiled from', () => {
  const pdf = startComparison(
    null,
    [textVersion('L', [], 'pdf'), textVersion('R', [], 'pdf')],
    null,
  )!.comparison!;

  it('sends the listed pairs with their pages reduced to lines, a missing page as null', () => {
    const record = reportComparison(pdf, {
      pairDiff: null,
      overview: null,
      pages: {
        options: null,
        changes: [
          {
            key: '["pdf","L","R",0,0]',
            location: '第 1 页 → 第 1 页',
            status: '视觉差异 2.5%',
            leftIndex: 0,
            rightIndex: 0,
            before: { lines: ['甲'], headings: { '0': 1 } } as { lines: string[] },
            after: { lines: ['甲'] },
            missingText: false,
            visualChange: true,
            visual: { width: 10, height: 10, changedPixels: 3, diffPercent: 2.5 },
          },
          {
            key: '["pdf","L","R",null,1]',
            location: '— → 第 2 页',
            status: '新增页',
            leftIndex: null,
            rightIndex: 1,
            after: {},
            missingText: true,
            visualChange: false,
          },
        ],
      },
    });
    expect(record.activeFamily).toBe('pdf');
    expect(record.pageComparison).toEqual({
      options: null,
      changes: [
        expect.objectContaining({
          before: { lines: ['甲'] },
          after: { lines: ['甲'] },
          visualChange: true,
          visual: { width: 10, height: 10, changedPixels: 3, diffPercent: 2.5 },
        }),
        expect.objectContaining({ leftIndex: null, before: null, after: { lines: [] }, visual: null }),
      ],
    });
  });

  it('sends none while the pages are still being compared', () => {
    expect(reportComparison(pdf, { pairDiff: null, overview: null }).pageComparison).toBeNull();
  });
});
