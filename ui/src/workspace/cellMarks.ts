// The marks of a sheet's cells, read back from the marks' keys: a cell change key is the compact
// JSON of ["cell", left id, right id, sheet name, left address, right address] (made by the core,
// cell_change_key), so the grid finds a cell's mark without asking for every cell's key.
import type { CellEntry } from './workbookTypes';

type Mark = 'ok' | 'doubt';

const cellKey = (left: string | null | undefined, right: string | null | undefined) =>
  JSON.stringify([left ?? null, right ?? null]);

export function cellMarkLookup(
  marks: Readonly<Record<string, Mark>>,
  leftId: string,
  rightId: string,
  sheetName: string,
): (entry: CellEntry) => Mark | undefined {
  const found = new Map<string, Mark>();
  for (const [key, mark] of Object.entries(marks)) {
    if (!key.startsWith('["cell",')) continue;
    let parts: unknown;
    try {
      parts = JSON.parse(key);
    } catch {
      continue;
    }
    if (!Array.isArray(parts) || parts.length !== 6) continue;
    const [, l, r, sheet, la, ra] = parts as [string, string, string, string, string | null, string | null];
    if (l === leftId && r === rightId && sheet === sheetName) found.set(cellKey(la, ra), mark);
  }
  return (entry) => found.get(cellKey(entry.before?.address, entry.after?.address));
}
