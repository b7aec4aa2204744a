// The core's workbook comparison as the workspace reads it, field for field. The core keeps the
// comparison (workbook_comparison): the window receives each sheet pair without its rows and
// asks for the rows a page shows (sheet_rows) and for find hits (find_sheet_cells).
import type { PairDiff, Segment } from './engineTypes';

export type CellType = 'text' | 'number' | 'boolean' | 'date' | 'error' | 'formula';

export interface Cell {
  address: string;
  column: number;
  type: CellType;
  value: string;
}

export interface SheetRecord {
  name: string;
  rows: { number: number; cells: Cell[] }[];
  sourceLines?: string[];
}

export interface CellEntry {
  before?: Cell;
  after?: Cell;
  changeIndex?: number;
  segments?: Segment[];
}

export type RowStatus = 'modified' | 'same' | 'removed' | 'added';

export interface RowComparison {
  fromRow?: number;
  toRow?: number;
  moved: boolean;
  // Display column index → entry.
  cells: Record<string, CellEntry>;
  header: boolean;
  status: RowStatus;
}

export interface DisplayColumn {
  before?: number;
  after?: number;
  label: string;
}

export type SheetStatus = 'paired' | 'removed' | 'added';

// A sheet pair without its rows. Listed rows are every row but the header; with the filter
// "只看有改动行" only rows that moved or differ. Positions count listed rows from 0.
export interface SheetComparison {
  before?: { name: string };
  after?: { name: string };
  name: string;
  status: SheetStatus;
  changes: CellEntry[];
  columns: DisplayColumn[];
  shiftedRows: number;
  header: RowComparison | null;
  // Listed rows without and with the filter.
  rowCount: number;
  changedRowCount: number;
  // Per change: its row's position among the listed rows without and with the filter (−1 in
  // the header) and its display column.
  changePlaces: [number, number, number][];
  // [fromRow, toRow] of each moved row, in row order.
  movedRows: [number, number][];
}

export interface WorkbookComparison {
  // The core's token for the comparison it keeps.
  comparison: string;
  sheets: SheetComparison[];
}

// A page of listed rows (sheet_rows).
export interface RowsPage {
  total: number;
  rows: RowComparison[];
}

// A sheet pair's texts diffed as lines, with the lines themselves (the plain text view).
export interface SheetTextDiff extends PairDiff {
  leftLines: string[];
  rightLines: string[];
}
