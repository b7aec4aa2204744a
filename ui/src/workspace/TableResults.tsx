// The table family's results: the workbook grid of the shown sheet (智能表格, 按行号) or its
// paged sheet text (纯文本); the bottom bar with the sheet tabs, the switch "只看有改动行" and the
// comparison tools; and the find items over every sheet.
import { useMemo, useState, type ReactNode } from 'react';
import { MiddleTruncate } from '../components/MiddleTruncate';
import { cellMarkLookup } from './cellMarks';
import { currentMode, setFlag, type Comparison } from './comparison';
import { itemsFindModel, type FindModel } from './FindBar';
import { sheetTextRows, SheetTextView } from './SheetTextView';
import { useAllSheetTexts, type WorkbookAnswer } from './useWorkbook';
import { WorkbookGrid, type FindPlace } from './WorkbookGrid';
import { gridFindHits, type GridFindPlace } from './workbookNav';
import type { SheetComparison, SheetTextDiff } from './workbookTypes';
import type { SheetNow, Workspace } from './workspace';

type Marks = Readonly<Record<string, 'ok' | 'doubt'>>;

export function TableResults({
  ws,
  c,
  answer,
  marks,
  findPlace,
  onSelectText,
}: {
  ws: Workspace;
  c: Comparison;
  answer: WorkbookAnswer;
  marks: Marks;
  findPlace: FindPlace | null;
  onSelectText: (index: number) => void;
}) {
  const { now, text, error } = answer;
  const sheet = now?.sheet ?? null;
  const markOf = useMemo(
    () =>
      now && sheet
        ? cellMarkLookup(marks, now.input.left.id, now.input.right.id, sheet.name)
        : () => undefined,
    [marks, now, sheet],
  );
  if (error) return <div className="quillo-view-message">{error}</div>;
  if (!now) return <div className="quillo-view-message">正在载入视图…</div>;
  if (!sheet) return <div className="quillo-view-message">此工作表没有数据行</div>;
  if (currentMode(c) === 'plain') {
    if (!text) return <div className="quillo-view-message">正在载入视图…</div>;
    return (
      <SheetTextView
        diff={text}
        sheetName={sheet.name}
        active={c.activeChangeIdx}
        flashNonce={c.flashNonce}
        sync={c.syncScroll}
        onlyChanges={c.changedLinesOnly}
        findPlace={findPlace}
        onSelect={onSelectText}
      />
    );
  }
  return (
    <WorkbookGrid
      ws={ws}
      input={now.input}
      sheet={sheet}
      sheetIndex={now.sheetIndex}
      active={now.change}
      flashNonce={c.flashNonce}
      changedOnly={c.changedLinesOnly}
      markOf={markOf}
      findPlace={findPlace}
      onSelect={ws.chooseCell}
    />
  );
}

const sheetNote = (sheet: SheetComparison) =>
  sheet.status === 'added' ? '新增工作表' : sheet.status === 'removed' ? '删除工作表' : '';

export function SheetBar({
  ws,
  c,
  now,
  tools,
}: {
  ws: Workspace;
  c: Comparison;
  now: SheetNow;
  tools: ReactNode;
}) {
  return (
    <div className="quillo-sheet-bar">
      <div className="quillo-sheet-tabs" role="tablist" aria-label="工作表">
        {now.sheets.map((sheet) => {
          const note = sheetNote(sheet);
          return (
            <button
              key={sheet.name}
              type="button"
              role="tab"
              className="quillo-sheet-tab"
              aria-selected={sheet === now.sheet}
              onClick={() => ws.chooseSheet(sheet.name)}
            >
              <MiddleTruncate text={sheet.name} className="quillo-sheet-name" />
              <small>{`${note}${note ? ' ' : ''}${sheet.changes.length}`}</small>
            </button>
          );
        })}
      </div>
      {currentMode(c) !== 'plain' && (
        <label className="quillo-switch">
          <input
            type="checkbox"
            role="switch"
            checked={c.changedLinesOnly}
            onChange={(event) => ws.update((s) => setFlag(s, 'changedLinesOnly', event.target.checked))}
          />
          只看有改动行
        </label>
      )}
      {tools}
    </div>
  );
}

// Find items of the plain view: each listed diff row's left line, then its right line.
export function textFindItems(
  sheets: readonly SheetComparison[],
  diffs: readonly SheetTextDiff[],
  onlyChanges: boolean,
) {
  const items: { id: string; text: string; sheet: string; position: number; column: number }[] = [];
  sheets.forEach((sheet, i) => {
    const diff = diffs[i];
    const prefix = JSON.stringify(sheet.name);
    sheetTextRows(diff, onlyChanges).forEach((row, position) => {
      for (const [side, index, lines] of [
        ['a', row.leftIdx, diff.leftLines],
        ['b', row.rightIdx, diff.rightLines],
      ] as const)
        if (index !== null)
          items.push({
            id: `${prefix}${side}${index}`,
            text: lines[index] ?? '',
            sheet: sheet.name,
            position,
            column: 0,
          });
    });
  });
  return items;
}

// The find model of the table views and the place its current hit asks the views to show. In
// the grid views the core finds over every sheet's listed cells; in the plain view the sheet
// texts are searched here.
export function useTableFind(ws: Workspace, c: Comparison, now: SheetNow | null, open: boolean) {
  const plain = currentMode(c) === 'plain';
  const texts = useAllSheetTexts(ws, now, open && plain);
  const [place, setPlace] = useState<FindPlace | null>(null);
  const sheets = now?.sheets ?? null;
  const input = now?.input ?? null;
  const changedOnly = c.changedLinesOnly;
  // The model is made again only when what it finds over changes, not when a hit turns sheets.
  const model: FindModel | null = useMemo(() => {
    if (!open || !sheets || !input) return null;
    const reveal = (at: GridFindPlace | undefined) => {
      if (!at) return;
      ws.showSheet(at.sheet);
      setPlace((old) => ({ ...at, tick: (old?.tick ?? 0) + 1 }));
    };
    if (!plain)
      return {
        search: async (query) => {
          if (query === '') return { hits: [], idOf: () => undefined, reveal: () => undefined };
          const found = gridFindHits(await ws.findCells(input, query, changedOnly), sheets);
          return {
            hits: found.hits,
            idOf: (item) => found.ids[item],
            reveal: (item) => reveal(found.places[item]),
          };
        },
      };
    if (!texts) return null;
    const items = textFindItems(sheets, texts, changedOnly);
    return itemsFindModel(items, (item) => reveal(items[item]));
  }, [open, sheets, input, plain, texts, changedOnly, ws]);
  return { model, place };
}
