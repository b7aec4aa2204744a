// The rendered original pair of one page pair: the two PDF pages (or slides) drawn side by
// side, the changed lines marked on both, a click on a mark selecting its line change, and the
// panes scrolling together when the page view's switch says so. A page present on one side
// only is shown alone in a centred column.
import { useEffect, useMemo, useRef } from 'react';
import type { Version } from '../intake/types';
import { layoutOf } from '../pages/core';
import type { PagePair } from '../pages/types';
import type { PairDiff } from '../workspace/engineTypes';
import { NO_PAGE } from './OriginalPair';
import { PaneScroll } from './paneScroll';
import { PdfPageView } from './PdfPageView';
import { focusLines, sideLines, type Side } from './sideLines';
import { SlideView } from './SlideView';
import './originals.css';

const NO_DIFF: PairDiff = { rows: [], changes: [] };

export function PageOriginals({
  left,
  right,
  pair,
  diff,
  activeChangeIdx,
  repeat,
  syncScroll,
  onSelectChange,
}: {
  left: Version;
  right: Version;
  pair: PagePair;
  diff: PairDiff | null;
  activeChangeIdx: number;
  repeat: number;
  syncScroll: boolean;
  onSelectChange: (index: number) => void;
}) {
  const known = diff ?? NO_DIFF;
  const lines = useMemo(
    () => ({ before: sideLines(known, 'before'), after: sideLines(known, 'after') }),
    [known],
  );
  const changed = useMemo(
    () => ({ before: new Set(lines.before.changeOf.keys()), after: new Set(lines.after.changeOf.keys()) }),
    [lines],
  );
  const focus = {
    before: focusLines(known, activeChangeIdx, 'before'),
    after: focusLines(known, activeChangeIdx, 'after'),
  };
  const panes = useRef<Record<Side, HTMLElement | null>>({ before: null, after: null });
  const scroller = useMemo(() => new PaneScroll(), []);
  // Only the pane the user last touched drives the other; a new change or pair forgets it.
  const driver = useRef<Side | null>(null);
  useEffect(() => {
    driver.current = null;
  }, [activeChangeIdx, repeat, pair.key]);

  const follow = (from: Side) => {
    const to: Side = from === 'before' ? 'after' : 'before';
    const source = panes.current[from];
    const target = panes.current[to];
    if (!syncScroll || !source || !target || driver.current !== from) return;
    const fromMax = source.scrollHeight - source.clientHeight;
    const toMax = target.scrollHeight - target.clientHeight;
    const fromWide = source.scrollWidth - source.clientWidth;
    const toWide = target.scrollWidth - target.clientWidth;
    scroller.set(
      target,
      fromMax > 0 ? (source.scrollTop / fromMax) * toMax : 0,
      fromWide > 0 ? (source.scrollLeft / fromWide) * toWide : 0,
    );
  };

  const sides: { side: Side; label: string; version: Version; index: number | null }[] = [
    { side: 'before', label: '左侧原件', version: left, index: pair.leftIndex },
    { side: 'after', label: '右侧原件', version: right, index: pair.rightIndex },
  ];
  const shown = sides.filter((s) => s.index !== null);
  // Brings a drawn line of one side into view within that side's pane.
  const revealIn = (side: Side) => (element: HTMLElement) => {
    const pane = panes.current[side];
    if (pane) scroller.reveal(pane, element);
  };
  const selectLine = (side: Side) => (line: number) => {
    const change = lines[side].changeOf.get(line);
    if (change !== undefined) onSelectChange(change);
  };
  const touched = (side: Side) => () => {
    driver.current = side;
  };

  return (
    <div className="quillo-orig">
      <div className={`quillo-orig-panes${shown.length === 1 ? ' is-single' : ''}`}>
        {shown.map(({ side, label, version, index }) => (
          <section
            key={side}
            className="quillo-orig-pane"
            aria-label={label}
            data-side={side}
            ref={(element) => {
              panes.current[side] = element;
            }}
            onScroll={() => follow(side)}
            onWheel={touched(side)}
            onPointerDown={touched(side)}
            onKeyDown={touched(side)}
            onTouchStart={touched(side)}
          >
            <div className="quillo-page-sheet">
              {version.family === 'pdf' ? (
                <PdfPageView
                  versionId={version.id}
                  page={index!}
                  layout={layoutOf(version, index!)}
                  changeOf={lines[side].changeOf}
                  segments={lines[side].segments}
                  side={side}
                  activeLine={focus[side].active}
                  contextLine={focus[side].context}
                  repeat={repeat}
                  onSelectLine={selectLine(side)}
                  scrollIntoView={revealIn(side)}
                />
              ) : version.family === 'presentation' ? (
                <SlideView
                  versionId={version.id}
                  index={index!}
                  lines={version.slides?.[index!]?.lines ?? []}
                  changed={changed[side]}
                  side={side}
                  activeLine={focus[side].active}
                  contextLine={focus[side].context}
                  repeat={repeat}
                  onSelectLine={selectLine(side)}
                  scrollIntoView={revealIn(side)}
                />
              ) : (
                <div className="quillo-orig-message">{NO_PAGE}</div>
              )}
            </div>
          </section>
        ))}
      </div>
    </div>
  );
}
