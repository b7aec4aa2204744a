// The workbook grid of one sheet comparison: a page of 80 listed rows and a group of 24
// columns, the row numbers of both sides, changed cells as buttons with their segments and
// marks, added, removed and moved rows in their colours, and the pagers. The page and column
// group follow the current change unless the user turned them (or a find hit did). The core
// keeps the comparison's rows; the grid asks for the page it shows.
import { useLayoutEffect, useRef, useState } from 'react';
import type { WorkbookInput } from './derived';
import { cellAddressLabel } from './cellText';
import { Segments } from './Segments';
import { scrollNearest } from './scrolling';
import { useCoreAnswer } from './useCoreAnswer';
import {
  COLUMNS_PER_GROUP,
  entrySegments,
  gridFindId,
  groupCount,
  listedCount,
  pageCount,
  placeOfChange,
  ROWS_PER_PAGE,
  type Place,
} from './workbookNav';
import type { CellEntry, RowComparison, SheetComparison } from './workbookTypes';
import type { Workspace } from './workspace';

export interface FindPlace {
  sheet: string;
  position: number;
  column: number;
  tick: number;
}

export interface GridProps {
  ws: Workspace;
  input: WorkbookInput;
  sheet: SheetComparison;
  sheetIndex: number;
  active: number;
  flashNonce: number;
  changedOnly: boolean;
  // The mark of a change ("ok" / "doubt"), by the entry.
  markOf: (entry: CellEntry) => 'ok' | 'doubt' | undefined;
  findPlace: FindPlace | null;
  onSelect: (changeIndex: number) => void;
}

const MARK_SUFFIX = { ok: ' ✓', doubt: ' ?' } as const;

export function WorkbookGrid(props: GridProps) {
  const { ws, input, sheet, sheetIndex, active, flashNonce, changedOnly, findPlace } = props;
  const header = sheet.header;
  const listed = listedCount(sheet, changedOnly);
  const pages = pageCount(listed);
  const groups = groupCount(sheet.columns.length);

  // Turned by hand (or by a find hit): kept while the sheet, the change and the filter stay.
  const following = JSON.stringify([sheet.name, active, changedOnly]);
  const [turned, setTurned] = useState<{ place: Place; following: string } | null>(null);
  const [seenFind, setSeenFind] = useState(findPlace?.tick ?? 0);
  // A hit on another sheet waits until that sheet is shown.
  if (findPlace && findPlace.tick !== seenFind && findPlace.sheet === sheet.name) {
    setSeenFind(findPlace.tick);
    setTurned({
      place: {
        page: Math.floor(Math.max(0, findPlace.position) / ROWS_PER_PAGE),
        group: Math.floor(findPlace.column / COLUMNS_PER_GROUP),
      },
      following,
    });
  }
  const place = turned?.following === following ? turned.place : placeOfChange(sheet, changedOnly, active);
  const page = Math.min(place.page, pages - 1);
  const group = Math.min(place.group, groups - 1);
  const turn = (patch: Partial<Place>) => setTurned({ place: { page, group, ...patch }, following });

  const firstColumn = group * COLUMNS_PER_GROUP;
  const columns = sheet.columns.slice(firstColumn, firstColumn + COLUMNS_PER_GROUP);
  const pageKey = JSON.stringify([input.key, sheetIndex, changedOnly, page]);
  const rowsPage = useCoreAnswer(
    listed > 0 ? pageKey : null,
    () => ws.peekRowsPage(input, sheetIndex, changedOnly, page),
    () => ws.rowsPage(input, sheetIndex, changedOnly, page),
  );
  const rows = rowsPage.value?.rows ?? [];
  const rowsReady = rowsPage.value !== null;

  const pane = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const current = pane.current?.querySelector<HTMLElement>('.quillo-gcell.is-current');
    if (pane.current && current) scrollNearest(pane.current, current);
  }, [sheet, active, flashNonce, rowsReady]);

  const cell = (row: RowComparison, column: number, position: number) => {
    const entry = row.cells[column];
    const id = gridFindId(sheetIndex, position, column);
    if (!entry) return <td key={column} className="quillo-gcell is-empty" />;
    const segments = entrySegments(row, entry);
    if (entry.changeIndex === undefined)
      return (
        <td key={column} className="quillo-gcell">
          <span data-find={id}>
            <Segments segments={segments} text="" headings={false} />
          </span>
        </td>
      );
    const index = entry.changeIndex;
    const location = cellAddressLabel(entry);
    const mark = props.markOf(entry);
    const current = index === active;
    return (
      <td key={column} className={`quillo-gcell is-change${current ? ' is-current' : ''}`}>
        <button
          type="button"
          className="quillo-gcell-button"
          title={location}
          aria-label={location}
          aria-current={current || undefined}
          onClick={() => props.onSelect(index)}
        >
          <span data-find={id}>
            <Segments segments={segments} text="" headings={false} />
          </span>
          {mark && <span className={`quillo-gcell-mark mark-${mark}`}>{MARK_SUFFIX[mark]}</span>}
        </button>
      </td>
    );
  };

  if (rowsPage.error) return <div className="quillo-view-message">{rowsPage.error}</div>;
  // The page's rows are on their way (the core answers a page quickly).
  if (listed > 0 && !rowsReady) return <div className="quillo-view-message">正在载入视图…</div>;
  return (
    <div className="quillo-grid-view">
      <div className="quillo-pane quillo-grid-pane" ref={pane}>
        <table className="quillo-grid" data-sheet={sheet.name}>
          <thead>
            <tr>
              <th className="quillo-rownum">原行</th>
              <th className="quillo-rownum">新行</th>
              {columns.map((column, i) => {
                const c = firstColumn + i;
                const entry = header?.cells[c];
                if (header && entry?.changeIndex !== undefined) return cell(header, c, -1);
                return (
                  <th key={c} className="quillo-gcell">
                    <span data-find={gridFindId(sheetIndex, -1, c)}>{column.label}</span>
                  </th>
                );
              })}
            </tr>
          </thead>
          <tbody>
            {rows.map((row, i) => {
              const position = page * ROWS_PER_PAGE + i;
              const moved = row.moved ? `调序：原第 ${row.fromRow} 行 → 新第 ${row.toRow} 行` : undefined;
              return (
                <tr
                  key={position}
                  className={`quillo-grid-row row-${row.status}${row.moved ? ' is-moved' : ''}`}
                  title={moved}
                >
                  <td className="quillo-rownum">{row.fromRow ?? '+'}</td>
                  <td className="quillo-rownum">{row.toRow ?? '−'}</td>
                  {columns.map((_, c) => cell(row, firstColumn + c, position))}
                </tr>
              );
            })}
          </tbody>
        </table>
        {listed === 0 && (
          <div className="quillo-view-message">
            {changedOnly ? '没有符合筛选条件的数据行' : '此工作表没有数据行'}
          </div>
        )}
      </div>
      {(pages > 1 || groups > 1) && (
        <div className="quillo-grid-pagers">
          {pages > 1 && (
            <Pager
              prev="上一页"
              next="下一页"
              text={`行 ${page + 1} / ${pages}`}
              at={page}
              count={pages}
              onTurn={(to) => turn({ page: to })}
            />
          )}
          {groups > 1 && (
            <Pager
              prev="前一组列"
              next="后一组列"
              text={`列 ${group + 1} / ${groups}`}
              at={group}
              count={groups}
              onTurn={(to) => turn({ group: to })}
            />
          )}
        </div>
      )}
    </div>
  );
}

export function Pager({
  prev,
  next,
  text,
  at,
  count,
  onTurn,
}: {
  prev: string;
  next: string;
  text: string;
  at: number;
  count: number;
  onTurn: (to: number) => void;
}) {
  return (
    <span className="quillo-pager">
      <button type="button" disabled={at <= 0} onClick={() => onTurn(at - 1)}>
        {prev}
      </button>
      <span className="quillo-pager-text">{text}</span>
      <button type="button" disabled={at >= count - 1} onClick={() => onTurn(at + 1)}>
        {next}
      </button>
    </span>
  );
}
