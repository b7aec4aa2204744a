// The find bar over the results: hits in the marked text elements of the results area,
// highlighted with the named highlights `quillo-find` and `quillo-current` (or an overlay of
// rectangles where named highlights are missing), stepping with wrap-around.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { findHits, findPosition, stepHit, type Hit } from './findMatch';
import { REVEAL_EVENT } from './LazyChunks';
import { scrollNearest } from './scrolling';

// Find over items known without drawing them (every sheet of a workbook, every page of a sheet
// text): `search` answers the hits of a query over those items, each item's `data-find` id (the
// element that shows it once drawn), and `reveal`, which brings an item's sheet and page on
// screen.
export interface FindResult {
  hits: readonly Hit[];
  idOf: (item: number) => string | undefined;
  reveal: (item: number) => void;
}

export interface FindModel {
  search: (query: string) => Promise<FindResult>;
}

// A model over item texts held here.
export function itemsFindModel(
  items: readonly { id: string; text: string }[],
  reveal: (item: number) => void,
): FindModel {
  const texts = items.map((item) => item.text);
  return {
    search: (query) =>
      Promise.resolve({ hits: findHits(texts, query), idOf: (item) => items[item]?.id, reveal }),
  };
}

interface Props {
  results: HTMLElement | null;
  model?: FindModel | null;
  // Changes whenever the compared pair, mode or options change: find starts again at the first hit.
  resetKey: string;
  onClose: () => void;
}

const NOTHING_FOUND: FindResult = { hits: [], idOf: () => undefined, reveal: () => undefined };

// How long the DOM must stay still before the items are collected again.
const RECOLLECT_DELAY_MS = 60;
// The current hit stays this far below the bar.
const BAR_CLEARANCE = 4;

type HighlightRegistry = { set(name: string, value: unknown): void; delete(name: string): void };
const registry = (): HighlightRegistry | null =>
  (globalThis.CSS as unknown as { highlights?: HighlightRegistry } | undefined)?.highlights ?? null;
const HighlightClass = (globalThis as unknown as { Highlight?: new (...ranges: Range[]) => unknown })
  .Highlight;

function rangeOf(element: Element, start: number, end: number): Range | null {
  const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
  const range = document.createRange();
  let offset = 0;
  let started = false;
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const length = node.textContent?.length ?? 0;
    if (!started && start <= offset + length) {
      range.setStart(node, start - offset);
      started = true;
    }
    if (started && end <= offset + length) {
      range.setEnd(node, end - offset);
      return range;
    }
    offset += length;
  }
  return null;
}

export function FindBar({ results, model, resetKey, onClose }: Props) {
  const [query, setQuery] = useState('');
  const [index, setIndex] = useState(0);
  const [items, setItems] = useState<Element[]>([]);
  const [overlay, setOverlay] = useState<{ rects: DOMRect[]; current: DOMRect[] }>({
    rects: [],
    current: [],
  });
  const field = useRef<HTMLInputElement>(null);
  const bar = useRef<HTMLDivElement>(null);

  useLayoutEffect(() => {
    field.current?.focus();
    field.current?.select();
  }, []);

  // Collect the marked text elements now and whenever the shown content changes.
  useEffect(() => {
    if (!results) return;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const collect = () => setItems(Array.from(results.querySelectorAll('[data-find]')));
    collect();
    const observer = new MutationObserver(() => {
      clearTimeout(timer);
      timer = setTimeout(collect, RECOLLECT_DELAY_MS);
    });
    observer.observe(results, { childList: true, subtree: true, characterData: true });
    return () => {
      observer.disconnect();
      clearTimeout(timer);
    };
  }, [results]);

  const [lastReset, setLastReset] = useState(resetKey);
  if (lastReset !== resetKey) {
    setLastReset(resetKey);
    setIndex(0);
  }

  // The model's answer for the current query; its hits stay however often the drawn elements
  // change.
  const [found, setFound] = useState<{ model: FindModel; query: string; result: FindResult } | null>(null);
  useEffect(() => {
    if (!model) return;
    let live = true;
    model.search(query).then(
      (result) => live && setFound({ model, query, result }),
      () => live && setFound({ model, query, result: NOTHING_FOUND }),
    );
    return () => {
      live = false;
    };
  }, [model, query]);
  const result = model && found?.model === model && found.query === query ? found.result : null;
  const answered = result !== null;
  const texts = useMemo(() => (model ? [] : items.map((item) => item.textContent ?? '')), [model, items]);
  const hits: readonly Hit[] = useMemo(
    () => (model ? (result?.hits ?? []) : findHits(texts, query)),
    [model, result, texts, query],
  );
  const current = Math.min(index, Math.max(0, hits.length - 1));
  const elementOf = useMemo(() => {
    if (!result) return (item: number): Element | undefined => items[item];
    const byId = new Map(items.map((element) => [element.getAttribute('data-find'), element]));
    return (item: number) => byId.get(result.idOf(item) ?? null);
  }, [result, items]);

  // A hit of the model turns its sheet and page into view first.
  const currentItem = hits[current]?.item;
  useEffect(() => {
    if (result && currentItem !== undefined) result.reveal(currentItem);
    // Only a new current hit turns pages; a new answer with the same hits does not.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [currentItem, query, answered]);

  const paint = useCallback(() => {
    const ranges = hits.map((hit) => {
      const element = elementOf(hit.item);
      return element ? rangeOf(element, hit.start, hit.end) : null;
    });
    const all = ranges.filter((range): range is Range => range !== null);
    const now = ranges[current] ?? null;
    const highlights = registry();
    if (highlights && HighlightClass) {
      highlights.set('quillo-find', new HighlightClass(...all));
      highlights.set('quillo-current', new HighlightClass(...(now ? [now] : [])));
    } else {
      const rects = (list: Range[]) => list.flatMap((range) => Array.from(range.getClientRects()));
      setOverlay({ rects: rects(all), current: rects(now ? [now] : []) });
    }
    // A hit in a part of the view not drawn yet: ask for that part, then paint again.
    const mirror = now?.startContainer.parentElement?.closest('.quillo-mirror');
    const chunk = mirror?.parentElement;
    if (chunk)
      chunk.dispatchEvent(
        new CustomEvent(REVEAL_EVENT, { bubbles: true, detail: Number(chunk.dataset.chunk) }),
      );
    return mirror ? null : now;
  }, [elementOf, hits, current]);

  useEffect(() => {
    // The overlay fallback measures the hits after layout, so it sets state here.
    // eslint-disable-next-line react-hooks/set-state-in-effect
    const now = paint();
    if (now) reveal(now, bar.current);
  }, [paint]);

  useEffect(() => {
    if (registry()) return;
    const repaint = () => void paint();
    window.addEventListener('resize', repaint);
    results?.addEventListener('scroll', repaint, true);
    return () => {
      window.removeEventListener('resize', repaint);
      results?.removeEventListener('scroll', repaint, true);
    };
  }, [paint, results]);

  useEffect(
    () => () => {
      registry()?.delete('quillo-find');
      registry()?.delete('quillo-current');
    },
    [],
  );

  const step = (delta: 1 | -1) => setIndex(stepHit(current, hits.length, delta));

  return (
    <div className="quillo-find-bar" ref={bar} role="search">
      <input
        ref={field}
        className="quillo-find-field"
        placeholder="搜索差异"
        aria-label="搜索差异"
        value={query}
        onChange={(event) => {
          setQuery(event.target.value);
          setIndex(0);
        }}
        onKeyDown={(event) => {
          if (event.key === 'Escape') {
            event.preventDefault();
            onClose();
          } else if (event.key === 'Enter' && !event.nativeEvent.isComposing) {
            event.preventDefault();
            step(event.shiftKey ? -1 : 1);
          }
        }}
      />
      <span className="quillo-find-count">{findPosition(current, hits.length)}</span>
      <button type="button" aria-label="上一项匹配" disabled={hits.length === 0} onClick={() => step(-1)}>
        ↑
      </button>
      <button type="button" aria-label="下一项匹配" disabled={hits.length === 0} onClick={() => step(1)}>
        ↓
      </button>
      <button type="button" aria-label="关闭搜索" onClick={onClose}>
        ×
      </button>
      {overlay.rects.map((rect, i) => (
        <span key={`h${i}`} className="quillo-find-overlay" style={boxStyle(rect)} />
      ))}
      {overlay.current.map((rect, i) => (
        <span key={`c${i}`} className="quillo-find-overlay is-current" style={boxStyle(rect)} />
      ))}
    </div>
  );
}

const boxStyle = (rect: DOMRect) => ({
  position: 'fixed' as const,
  left: rect.left,
  top: rect.top,
  width: rect.width,
  height: rect.height,
});

// Brings the hit into its pane (nearest edge), then clear of the bar when the bar covers it.
function reveal(range: Range, bar: HTMLElement | null): void {
  const host = range.startContainer.parentElement;
  const pane = host?.closest<HTMLElement>('.quillo-pane');
  if (!host || !pane) return;
  scrollNearest(pane, host);
  const hit = range.getBoundingClientRect();
  const cover = bar?.getBoundingClientRect();
  if (cover && hit.top < cover.bottom + BAR_CLEARANCE && hit.bottom > cover.top)
    pane.scrollTop -= cover.bottom + BAR_CLEARANCE - hit.top;
}
