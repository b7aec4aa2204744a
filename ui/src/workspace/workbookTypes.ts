// The core's workbook comparison as the workspace reads it (compare_workbooks with the sheets
// named only: the window holds the sheets themselves), field for field.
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

export interface SheetComparison {
  before?: { name: string };
  after?: { name: string };
  name: string;
  status: SheetStatus;
  changes: CellEntry[];
  rows: RowComparison[];
  columns: DisplayColumn[];
  shiftedRows: number;
}

// A sheet pair's texts diffed as lines, with the lines themselves (the plain text view).
export interface SheetTextDiff extends PairDiff {
  leftLines: string[];
  rightLines: string[];
}
