// Clickable marks over a drawn page (a Word document, a PDF page, a slide): one band per mark
// box positioned by its fractions, or, when a box has fragments, an invisible click target with
// a band per fragment. The active line's mark is outlined and flagged as current; on every new
// scroll key the current mark (or, without one, the context box) is brought into view.
import { useEffect, useRef } from 'react';
import type { MarkBox } from './measure';
import type { Side } from './sideLines';

export interface ContextBox {
  left: number;
  top: number;
  bottom?: number;
}

const percent = (fraction: number) => `${fraction * 100}%`;

export function markLabel(side: Side, line: number): string {
  return `${side === 'before' ? '原文' : '修订'}第 ${line + 1} 行改动`;
}

export function MarksOverlay({
  boxes,
  side,
  activeLine,
  contextBox,
  scrollKey,
  scrollToActive = true,
  bottomBorder = true,
  onSelect,
  scrollIntoView = (element) => element.scrollIntoView({ block: 'nearest', inline: 'nearest' }),
}: {
  boxes: readonly MarkBox[];
  side: Side;
  activeLine: number | null;
  contextBox?: ContextBox | null;
  // Any change of this value scrolls again (active line, repeat counter, new boxes…).
  scrollKey: string;
  scrollToActive?: boolean;
  bottomBorder?: boolean;
  onSelect: (line: number) => void;
  scrollIntoView?: (element: HTMLElement) => void;
}) {
  const layer = useRef<HTMLDivElement>(null);
  const scroll = useRef(scrollIntoView);
  useEffect(() => {
    scroll.current = scrollIntoView;
  });

  useEffect(() => {
    if (!scrollToActive || !layer.current) return;
    const target =
      layer.current.querySelector<HTMLElement>('.quillo-mark.is-current') ??
      layer.current.querySelector<HTMLElement>('.quillo-mark-anchor');
    if (target) scroll.current(target);
  }, [scrollKey, scrollToActive]);

  return (
    <div ref={layer} className={`quillo-marks side-${side}${bottomBorder ? '' : ' no-border'}`}>
      {boxes.map((box, i) => {
        if (!Number.isFinite(box.left)) return null;
        const current = box.line === activeLine;
        const width = box.right - box.left;
        const height = box.bottom - box.top;
        return (
          <button
            key={`${box.line}:${i}`}
            type="button"
            className={`quillo-mark${current ? ' is-current' : ''}${box.fragments ? ' has-fragments' : ''}`}
            aria-label={markLabel(side, box.line)}
            aria-current={current ? 'true' : undefined}
            style={{
              left: percent(box.left),
              top: percent(box.top),
              width: percent(width),
              height: percent(height),
            }}
            onClick={() => onSelect(box.line)}
          >
            {box.fragments?.map((f, k) => (
              <span
                key={k}
                className="quillo-mark-band"
                style={{
                  left: percent(width > 0 ? (f.left - box.left) / width : 0),
                  top: percent(height > 0 ? (f.top - box.top) / height : 0),
                  width: percent(width > 0 ? (f.right - f.left) / width : 0),
                  height: percent(height > 0 ? (f.bottom - f.top) / height : 0),
                }}
              />
            ))}
          </button>
        );
      })}
      {!boxes.some((b) => b.line === activeLine) && contextBox && (
        <span
          className="quillo-mark-anchor"
          aria-hidden="true"
          style={{
            left: percent(contextBox.left),
            top: percent(contextBox.top),
            height: percent(Math.max(0, (contextBox.bottom ?? contextBox.top) - contextBox.top)),
          }}
        />
      )}
    </div>
  );
}
