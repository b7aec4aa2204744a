// The lines a row view reads, for the pair on screen: each side's line list as it fills, whether
// the lines of some rows are here, and a request for them. Views draw a chunk of rows only once
// its lines are here (never a row without its text), and ask for them when they want to draw it.
import { useEffect, useMemo, useState } from 'react';
import type { Version } from '../intake/types';
import { ROW_CHUNK } from './chunks';
import type { AlignRow, PairDiff } from './engineTypes';
import { chunkOfChange } from './LazyChunks';
import { lineStore, type LineStore } from './lineStore';

export interface RowLines {
  left: readonly string[];
  right: readonly string[];
  // Every line of both sides is here.
  complete: boolean;
  // Why lines could not be had (the core released the version), else null.
  error: string | null;
  ready(rows: readonly AlignRow[]): boolean;
  request(rows: readonly AlignRow[]): void;
}

// The span of line indices a list of rows reads on one side, as [from, count].
function span(rows: readonly AlignRow[], side: 'leftIdx' | 'rightIdx'): [number, number] {
  let low = Infinity;
  let high = -1;
  for (const row of rows) {
    const index = row[side];
    if (index === null) continue;
    if (index < low) low = index;
    if (index > high) high = index;
  }
  return high < 0 ? [0, 0] : [low, high - low + 1];
}

// Lines of stores, refusals aside: a failed request is asked again when the rows are drawn again.
const quietly = (promise: Promise<unknown>) => void promise.catch(() => undefined);

export function rowLines(left: LineStore, right: LineStore): RowLines {
  return {
    left: left.lines,
    right: right.lines,
    complete: left.complete && right.complete,
    error: left.failure ?? right.failure,
    ready: (rows) => left.has(...span(rows, 'leftIdx')) && right.has(...span(rows, 'rightIdx')),
    request: (rows) => {
      quietly(left.linesFor(...span(rows, 'leftIdx')));
      quietly(right.linesFor(...span(rows, 'rightIdx')));
    },
  };
}

// The pair's row lines, anew whenever lines arrive (null without a pair); with `whole`, every
// line is asked for (find searches the text only once it is `complete`).
export function useRowLines(
  left: Version | undefined,
  right: Version | undefined,
  whole: boolean,
): RowLines | null {
  const stores = useMemo(
    () => (left && right ? ([lineStore(left), lineStore(right)] as const) : null),
    [left, right],
  );
  const [arrivals, setArrivals] = useState(0);
  useEffect(() => {
    if (!stores) return;
    const bump = () => setArrivals((n) => n + 1);
    const off = stores.map((store) => store.subscribe(bump));
    return () => off.forEach((unsubscribe) => unsubscribe());
  }, [stores]);
  useEffect(() => {
    if (whole && stores) stores.forEach((store) => quietly(store.allLines()));
  }, [whole, stores]);
  // eslint-disable-next-line react-hooks/exhaustive-deps
  return useMemo(() => (stores ? rowLines(stores[0], stores[1]) : null), [stores, arrivals]);
}

// The lines of the chunk a row view draws first (the one holding the current change), asked for
// as soon as the pair's rows are known: the view's own request would go out only after its
// first render, and a view drawn once they are here draws its rows in that render. Settles when
// they are here or could not be had (the view then says why).
export function firstChunkLines(
  left: Version,
  right: Version,
  diff: PairDiff,
  active: number,
  onlyChanges: boolean,
): Promise<void> {
  const rows = onlyChanges ? diff.rows.filter((row) => row.kind !== 's') : diff.rows;
  const chunk = chunkOfChange(rows, active, ROW_CHUNK) ?? 0;
  const first = rows.slice(chunk * ROW_CHUNK, (chunk + 1) * ROW_CHUNK);
  const sides = [
    lineStore(left).linesFor(...span(first, 'leftIdx')),
    lineStore(right).linesFor(...span(first, 'rightIdx')),
  ];
  return Promise.all(sides).then(
    () => undefined,
    () => undefined,
  );
}
