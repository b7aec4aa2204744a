// The rendered original pair: the left and right versions drawn as documents side by side, the
// changed lines marked on both, clicks on a mark selecting its change, and the two panes
// scrolling together (switch "左右同步滚动" below them, on by default).
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { invoke } from '../bridge';
import type { Version } from '../intake/types';
import type { PairDiff } from '../workspace/engineTypes';
import { paragraphAnchors } from './anchors';
import { followingTop, PaneScroll } from './paneScroll';
import { focusLines, sideLines, type Side } from './sideLines';
import { WordLayoutView, type DrawnDocument } from './WordLayoutView';
import './originals.css';

export const NO_PAGE = '此版本无对应页';

type Bytes = { state: 'loading' } | { state: 'none' } | { state: 'ready'; bytes: Uint8Array };

// A version's file from the core's document cache, prepared for the page-layout renderer (its
// content controls unwrapped, so their text is drawn); a version whose file is not kept has
// none.
function useVersionBytes(id: string): Bytes {
  const [bytes, setBytes] = useState<{ id: string; value: Bytes }>({ id, value: { state: 'loading' } });
  useEffect(() => {
    let current = true;
    invoke<Uint8Array>('word_layout_file', { id }).then(
      (value) => current && setBytes({ id, value: { state: 'ready', bytes: value } }),
      () => current && setBytes({ id, value: { state: 'none' } }),
    );
    return () => {
      current = false;
    };
  }, [id]);
  return bytes.id === id ? bytes.value : { state: 'loading' };
}

const NO_DIFF: PairDiff = { rows: [], changes: [] };

const SIDES: { side: Side; label: string }[] = [
  { side: 'before', label: '左侧原件' },
  { side: 'after', label: '右侧原件' },
];

export function OriginalPair({
  left,
  right,
  diff,
  activeChangeIdx,
  repeat,
  onSelectChange,
  syncScroll,
}: {
  left: Version;
  right: Version;
  // Null while the pair diff of new sides is on its way: the drawings stay, unmarked.
  diff: PairDiff | null;
  activeChangeIdx: number;
  repeat: number;
  onSelectChange: (index: number) => void;
  // Given by views with their own switch; without it the bar below the panes has one.
  syncScroll?: boolean;
}) {
  const [ownSync, setOwnSync] = useState(true);
  const sync = syncScroll ?? ownSync;
  const panes = useRef<Record<Side, HTMLDivElement | null>>({ before: null, after: null });
  const [drawn, setDrawn] = useState<Record<Side, DrawnDocument | null>>({ before: null, after: null });
  const scroller = useMemo(() => new PaneScroll(), []);
  const bytes = { before: useVersionBytes(left.id), after: useVersionBytes(right.id) };
  const known = diff ?? NO_DIFF;
  const lines = useMemo(
    () => ({ before: sideLines(known, 'before'), after: sideLines(known, 'after') }),
    [known],
  );
  const focus = {
    before: focusLines(known, activeChangeIdx, 'before'),
    after: focusLines(known, activeChangeIdx, 'after'),
  };
  const onDrawn = useMemo(
    () => ({
      before: (d: DrawnDocument | null) => setDrawn((s) => ({ ...s, before: d })),
      after: (d: DrawnDocument | null) => setDrawn((s) => ({ ...s, after: d })),
    }),
    [],
  );
  const anchors = useMemo(
    () =>
      diff && drawn.before && drawn.after
        ? paragraphAnchors(diff.rows, drawn.before.map, drawn.after.map)
        : [],
    [diff, drawn],
  );

  const follow = useCallback(
    (from: Side) => {
      const to: Side = from === 'before' ? 'after' : 'before';
      const source = panes.current[from];
      const target = panes.current[to];
      if (!sync || !source || !target) return;
      // Only the user's scrolling drives; the scroll a position set by this view causes does not.
      if (scroller.isAnswer(source)) return;
      const fromMax = source.scrollHeight - source.clientHeight;
      const toMax = target.scrollHeight - target.clientHeight;
      const spans = [];
      const fromDoc = drawn[from];
      const toDoc = drawn[to];
      if (fromDoc && toDoc)
        for (const a of anchors) {
          const f = fromDoc.paragraphTop(from === 'before' ? a.left : a.right, source);
          const t = toDoc.paragraphTop(from === 'before' ? a.right : a.left, target);
          if (f !== null && t !== null && (spans.length === 0 || f > spans[spans.length - 1].from))
            spans.push({ from: f, to: t });
        }
      const fromWide = source.scrollWidth - source.clientWidth;
      const toWide = target.scrollWidth - target.clientWidth;
      scroller.set(
        target,
        followingTop(source.scrollTop, fromMax, toMax, spans),
        fromWide > 0 ? (source.scrollLeft / fromWide) * toWide : 0,
      );
    },
    [sync, scroller, drawn, anchors],
  );

  const selectLine = (side: Side) => (line: number) => {
    const change = lines[side].changeOf.get(line);
    if (change !== undefined) onSelectChange(change);
  };

  return (
    <div className="quillo-orig">
      <div className="quillo-orig-panes">
        {SIDES.map(({ side, label }) => {
          const version = side === 'before' ? left : right;
          const file = bytes[side];
          return (
            <section
              key={side}
              className="quillo-orig-pane"
              aria-label={label}
              data-side={side}
              ref={(element) => {
                panes.current[side] = element as HTMLDivElement | null;
              }}
              onScroll={() => follow(side)}
            >
              {file.state === 'none' && <div className="quillo-orig-message">{NO_PAGE}</div>}
              {file.state === 'ready' && (
                <WordLayoutView
                  key={`${version.id}:${side}`}
                  version={version}
                  bytes={file.bytes}
                  side={side}
                  changeOf={lines[side].changeOf}
                  segments={lines[side].segments}
                  activeLine={focus[side].active}
                  contextLine={focus[side].context}
                  repeat={repeat}
                  onSelectLine={selectLine(side)}
                  onDrawn={onDrawn[side]}
                  scrollIntoView={(element) => {
                    const pane = panes.current[side];
                    if (pane) scroller.reveal(pane, element);
                  }}
                />
              )}
            </section>
          );
        })}
      </div>
      {syncScroll === undefined && (
        <div className="quillo-orig-bar">
          <label className="quillo-switch">
            <input
              type="checkbox"
              role="switch"
              checked={ownSync}
              onChange={(event) => setOwnSync(event.target.checked)}
            />
            左右同步滚动
          </label>
        </div>
      )}
    </div>
  );
}
