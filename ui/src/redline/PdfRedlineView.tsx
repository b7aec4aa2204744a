// Redline of a PDF pair: one paper with a section per page pair (before the visual check),
// headed by the pair's location, which selects that page. A section whose pages lack
// comparable text shows the warning and the texts that are there. A block of a change selects
// its page pair and that change; the current change of the selected page is outlined and kept
// in sight, else that page's heading.
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import type { Redline } from '../workspace/engineTypes';
import { RedlineParagraphs } from '../workspace/RedlineView';
import { scrollNearest } from '../workspace/scrolling';
import type { PageRedlines } from './core';
import { availableTexts, MISSING_TEXT_WARNING, sectionActive, type RedlinePair } from './pageRedline';
import './redline.css';

export interface PdfRedlineProps {
  pairs: readonly RedlinePair[];
  redlines: PageRedlines;
  selectedKey: string | null;
  activeChange: number;
  flashNonce: number;
  onSelectPage: (key: string) => void;
  onSelectChange: (key: string, changeIdx: number) => void;
}

// The pairs' redlines as far as they have arrived, by pair key; failures by key too.
function usePageRedlines(pairs: readonly RedlinePair[], redlines: PageRedlines) {
  const [got, setGot] = useState<{ of: readonly RedlinePair[]; done: Map<string, Redline | string> }>({
    of: pairs,
    done: new Map(),
  });
  useEffect(() => {
    let live = true;
    const done = new Map<string, Redline | string>();
    const missing = pairs.filter((pair) => {
      const held = redlines.peek(pair);
      if (held) done.set(pair.key, held);
      return !held;
    });
    // Published together once every page has answered: one render for the whole paper.
    Promise.all(
      missing.map((pair) =>
        redlines.get(pair).then(
          (redline) => done.set(pair.key, redline),
          (error: unknown) => done.set(pair.key, String(error)),
        ),
      ),
    ).then(() => live && missing.length > 0 && setGot({ of: pairs, done }));
    return () => {
      live = false;
    };
  }, [pairs, redlines]);
  if (got.of !== pairs) {
    const held = new Map<string, Redline | string>();
    for (const pair of pairs) {
      const redline = redlines.peek(pair);
      if (redline) held.set(pair.key, redline);
    }
    return held;
  }
  return got.done;
}

export function PdfRedlineView(props: PdfRedlineProps) {
  const { pairs, selectedKey, activeChange, flashNonce } = props;
  const done = usePageRedlines(pairs, props.redlines);
  const canvas = useRef<HTMLDivElement>(null);
  const ready = pairs.every((pair) => done.has(pair.key));

  useLayoutEffect(() => {
    const pane = canvas.current;
    if (!pane || selectedKey === null) return;
    const section = [...pane.querySelectorAll<HTMLElement>('.quillo-rl-section')].find(
      (element) => element.dataset.page === selectedKey,
    );
    if (!section) return;
    const target =
      section.querySelector<HTMLElement>('.quillo-rl-block.is-current') ??
      section.querySelector<HTMLElement>('.quillo-rl-page') ??
      section;
    scrollNearest(pane, target);
  }, [ready, pairs, selectedKey, activeChange, flashNonce]);

  return (
    <div className="quillo-pane quillo-rl-canvas" ref={canvas}>
      <article className="quillo-rl-paper" aria-label="合稿红线" aria-busy={!ready || undefined}>
        {pairs.map((pair) => {
          const redline = done.get(pair.key);
          return (
            <section
              key={pair.key}
              className={`quillo-rl-section${pair.key === selectedKey ? ' is-selected' : ''}`}
              data-page={pair.key}
            >
              <button type="button" className="quillo-rl-page" onClick={() => props.onSelectPage(pair.key)}>
                {pair.location}
              </button>
              {typeof redline === 'string' ? (
                <p className="quillo-view-message">{redline}</p>
              ) : redline?.missing ? (
                <>
                  <p className="quillo-rl-missing" role="note">
                    {MISSING_TEXT_WARNING}
                  </p>
                  {availableTexts(redline).map((text, i) => (
                    <p key={i} className="quillo-rl-para">
                      {text}
                    </p>
                  ))}
                </>
              ) : redline ? (
                <RedlineParagraphs
                  redline={redline}
                  active={sectionActive(pair.key, selectedKey, activeChange)}
                  onSelect={(change) => props.onSelectChange(pair.key, change)}
                />
              ) : null}
            </section>
          );
        })}
      </article>
      <div className="quillo-tail" />
    </div>
  );
}
