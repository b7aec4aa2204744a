// Long row lists are drawn in fixed chunks; each chunk is a unit the browser can skip drawing
// while it is off screen, and the unit React redraws when the current change moves.
export const ROW_CHUNK = 200;

export function chunked<T>(items: readonly T[], size: number): { start: number; rows: T[] }[] {
  const out: { start: number; rows: T[] }[] = [];
  for (let start = 0; start < items.length; start += size)
    out.push({ start, rows: items.slice(start, start + size) });
  return out;
}

interface ChunkLike {
  rows: readonly { changeIdx: number | null }[];
  active: number;
  flashNonce: number;
}

// Whether a chunk can keep its drawing: the same rows and drawing props, and the current
// change and flash matter only to a chunk that holds (or held) the current change.
export function chunkUnchanged<P extends ChunkLike>(a: P, b: P): boolean {
  for (const key of Object.keys(a) as (keyof P)[]) {
    if (key === 'rows' || key === 'active' || key === 'flashNonce') continue;
    if (a[key] !== b[key]) return false;
  }
  if (a.rows.length !== b.rows.length || a.rows.some((row, i) => row !== b.rows[i])) return false;
  const holds = (p: P) => p.rows.some((row) => row.changeIdx === p.active);
  if (holds(a) || holds(b)) return a.active === b.active && a.flashNonce === b.flashNonce;
  return true;
}
