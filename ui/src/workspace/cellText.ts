// What a view shows of a cell change entry: a side's typed value, the entry's location, and the
// segments a grid cell draws. The texts are the core's report texts (cellValueLabel,
// cellAddressLabel, cellSegments), drawn here per visible cell without a call per cell.
import type { Segment } from './engineTypes';
import type { Cell, CellEntry, CellType } from './workbookTypes';

const TYPE_LABELS: Record<CellType, string> = {
  text: '文本',
  number: '数值',
  boolean: '布尔值',
  date: '日期',
  error: '错误值',
  formula: '公式',
};

const EMPTY_TEXT = '（空文本）';

const valueOrEmpty = (cell: Cell) => (cell.value === '' ? EMPTY_TEXT : cell.value);

export function cellValueLabel(cell: Cell | undefined): string {
  if (!cell) return '—';
  return `${TYPE_LABELS[cell.type]} · ${valueOrEmpty(cell)}`;
}

export function cellAddressLabel(entry: CellEntry): string {
  const { before, after } = entry;
  if (before && after && before.address !== after.address) return `${before.address} → ${after.address}`;
  return (after ?? before)?.address ?? '';
}

// `wholeRow` for the cells of an added or removed row, which show their one value plainly.
export function cellSegments(entry: CellEntry, wholeRow: boolean): Segment[] {
  const { before, after } = entry;
  const shown = after ?? before;
  if (entry.changeIndex === undefined || wholeRow)
    return [{ type: 'e', text: shown ? valueOrEmpty(shown) : EMPTY_TEXT }];
  if (entry.segments) return entry.segments;
  const out: Segment[] = [];
  if (before) out.push({ type: 'd', text: after ? cellValueLabel(before) : valueOrEmpty(before) });
  if (after) out.push({ type: 'a', text: before ? cellValueLabel(after) : valueOrEmpty(after) });
  return out;
}
