// Draws a long list of row chunks, only those near the visible part of their pane plus the one
// that must exist (the current change's, or the one holding the current find hit). The others
// keep their last measured height (or an estimate). While find is open they carry a hidden copy
// of their text, so find still sees every line; a hit inside it asks for its chunk to be drawn.
import { createContext, useContext, useEffect, useRef, useState, type ReactNode } from 'react';

export const FindOpenContext = createContext(false);

// Chunks this far (in pane heights) above and below the visible part are drawn too, so that
// scrolling shows drawn rows.
const DRAW_MARGIN = '150% 0px';
export const REVEAL_EVENT = 'quillo-reveal-chunk';

interface Props<T> {
  chunks: readonly { start: number; rows: T[] }[];
  pinned: number | null;
  rowHeight: number;
  draw: (rows: T[], index: number) => ReactNode;
  // The find items of rows not drawn, as HTML of elements carrying `data-find`, in the order
  // the drawn rows would give them. Lists find does not search have none.
  mirror?: (rows: T[]) => string;
  // The scrolling element the list lives in, found from the list upwards.
  scroller?: string;
  // Whether a chunk's rows can be drawn (their lines are here), and the request for what they
  // need: a chunk to draw waits in its place, its size kept, until `ready` says yes. The
  // current change's chunk is asked for first.
  ready?: (rows: T[]) => boolean;
  request?: (rows: T[]) => void;
}

export function LazyChunks<T>({
  chunks,
  pinned,
  rowHeight,
  draw,
  mirror,
  scroller = '.quillo-pane',
  ready,
  request,
}: Props<T>) {
  const findOpen = useContext(FindOpenContext);
  const [visible, setVisible] = useState<ReadonlySet<number>>(() => new Set());
  const [revealed, setRevealed] = useState<number | null>(null);
  const container = useRef<HTMLDivElement>(null);
  const [heights, setHeights] = useState<ReadonlyMap<number, number>>(() => new Map());

  useEffect(() => {
    const root = container.current?.closest(scroller) ?? null;
    const holder = container.current;
    if (!holder) return;
    const intersections = new IntersectionObserver(
      (entries) =>
        setVisible((before) => {
          const next = new Set(before);
          for (const entry of entries) {
            const index = Number((entry.target as HTMLElement).dataset.chunk);
            if (entry.isIntersecting) next.add(index);
            else next.delete(index);
          }
          return next;
        }),
      { root, rootMargin: DRAW_MARGIN },
    );
    const sizes = new ResizeObserver((entries) =>
      setHeights((before) => {
        let next: Map<number, number> | null = null;
        for (const entry of entries) {
          const element = entry.target as HTMLElement;
          if (element.dataset.drawn !== '1') continue;
          const index = Number(element.dataset.chunk);
          // The observer's own measure: asking the element would force a layout per chunk.
          const height = entry.borderBoxSize?.[0]?.blockSize ?? entry.contentRect.height;
          if (before.get(index) === height) continue;
          next ??= new Map(before);
          next.set(index, height);
        }
        return next ?? before;
      }),
    );
    const elements = holder.querySelectorAll(':scope > [data-chunk]');
    elements.forEach((element) => {
      intersections.observe(element);
      sizes.observe(element);
    });
    const onReveal = (event: Event) => setRevealed((event as CustomEvent<number>).detail);
    holder.addEventListener(REVEAL_EVENT, onReveal);
    return () => {
      intersections.disconnect();
      sizes.disconnect();
      holder.removeEventListener(REVEAL_EVENT, onReveal);
    };
  }, [chunks.length, scroller]);

  const wanted = (index: number) => visible.has(index) || index === pinned || index === revealed;
  const waiting = ready ? chunks.filter((chunk, index) => wanted(index) && !ready(chunk.rows)) : [];
  useEffect(() => {
    if (!request) return;
    const first = pinned !== null ? chunks[pinned] : undefined;
    const order = first && waiting.includes(first) ? [first, ...waiting.filter((c) => c !== first)] : waiting;
    order.forEach((chunk) => request(chunk.rows));
  });

  return (
    <div ref={container}>
      {chunks.map((chunk, index) => {
        const drawn = wanted(index) && !waiting.includes(chunk);
        return (
          <div
            key={chunk.start}
            data-chunk={index}
            data-drawn={drawn ? '1' : '0'}
            style={drawn ? undefined : { height: heights.get(index) ?? chunk.rows.length * rowHeight }}
          >
            {drawn ? (
              draw(chunk.rows, index)
            ) : findOpen && mirror ? (
              <div
                className="quillo-mirror"
                hidden
                dangerouslySetInnerHTML={{ __html: mirror(chunk.rows) }}
              />
            ) : null}
          </div>
        );
      })}
    </div>
  );
}

export function escapeHtml(text: string): string {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
}

// The chunk holding the first row of a change, or null.
export function chunkOfChange(rows: readonly { changeIdx: number | null }[], change: number, size: number) {
  const at = rows.findIndex((row) => row.changeIdx === change);
  return at < 0 ? null : Math.floor(at / size);
}
