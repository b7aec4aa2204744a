// The page review of PDF documents and decks: header with the counts and notes, the listed page
// pairs (changed, lacking text, or not checked in appearance) as buttons, and for the selected
// pair its mark, its line changes and the explanation of the current one.
import { useLayoutEffect, useRef } from 'react';
import { MiddleTruncate } from '../components/MiddleTruncate';
import { ExplainControl } from '../explain/ExplainControl';
import type { PairDiff } from '../workspace/engineTypes';
import { scrollNearest } from '../workspace/scrolling';
import { NOT_ASKED, useExplanations } from './explanations';
import { MarkControl } from './MarkControl';
import {
  emptyPagesText,
  judgedPages,
  lineChangeLabel,
  pageReviewHead,
  type ReviewedPages,
} from './pageReview';
import { PanelHeader } from './PanelHeader';
import type { Mark, Marks } from './types';

export interface PageReviewProps {
  record: ReviewedPages;
  selectedKey: string | null;
  // The line diff of the selected pair's pages; null when their text is missing.
  pageDiff: PairDiff | null;
  activeLineChange: number;
  focusNonce: number;
  marks: Marks;
  onSelect: (key: string, lineChange?: number) => void;
  onToggleMark: (key: string, mark: Mark) => void;
}

const MARK_WORDS: Record<Mark, string> = { ok: '已认可', doubt: '存疑' };

export function PageReview(props: PageReviewProps) {
  const { record, selectedKey, pageDiff, activeLineChange, marks } = props;
  const head = pageReviewHead(record);
  const empty = emptyPagesText(record);
  const list = useRef<HTMLDivElement>(null);
  const explained = useExplanations();

  useLayoutEffect(() => {
    const pane = list.current;
    const target =
      pane?.querySelector<HTMLElement>('.quillo-pr-card.is-current .quillo-line-change.is-current') ??
      pane?.querySelector<HTMLElement>('.quillo-pr-card.is-current');
    if (pane && target) scrollNearest(pane, target);
  }, [selectedKey, activeLineChange, props.focusNonce]);

  return (
    <section className="quillo-review-panel" aria-label="页面审阅">
      <PanelHeader title={head.title} count={head.count} judged={judgedPages(record.changes, marks)} />
      {head.notes.map((note) => (
        <p
          key={note.text}
          className="quillo-pr-note"
          role={note.status ? 'status' : undefined}
          aria-live={note.status ? 'polite' : undefined}
        >
          {note.text}
        </p>
      ))}
      <div className="quillo-review-list" ref={list}>
        {empty !== null && <p className="quillo-review-empty">{empty}</p>}
        {record.changes.map((pair) => {
          const current = pair.key === selectedKey;
          const mark = marks[pair.key];
          const lineChanges = current ? (pageDiff?.changes ?? []) : [];
          const active = lineChanges[activeLineChange] ?? null;
          return (
            <div
              key={pair.key}
              className={`quillo-card quillo-pr-card${current ? ' is-current' : ''}`}
              aria-current={current || undefined}
            >
              <button type="button" className="quillo-card-main" onClick={() => props.onSelect(pair.key)}>
                <span className="quillo-card-line">
                  <span className="quillo-pr-location">{pair.location}</span>
                  <span className="quillo-pr-status">{pair.status}</span>
                </span>
                <span className="quillo-card-line">
                  <MiddleTruncate className="quillo-pr-title" text={pair.title} title={pair.title} />
                  {mark && <span className={`quillo-card-mark mark-${mark}`}>{MARK_WORDS[mark]}</span>}
                </span>
              </button>
              {current && (
                <div className="quillo-card-controls">
                  <MarkControl mark={mark} onToggle={(next) => props.onToggleMark(pair.key, next)} />
                  {lineChanges.length > 0 && (
                    <div className="quillo-line-changes" role="group" aria-label="行改动">
                      {lineChanges.map((change) => (
                        <button
                          key={change.sig}
                          type="button"
                          className={`quillo-line-change${change === active ? ' is-current' : ''}`}
                          aria-pressed={change === active}
                          onClick={() => props.onSelect(pair.key, change.index)}
                        >
                          {lineChangeLabel(change)}
                        </button>
                      ))}
                    </div>
                  )}
                  {active && (
                    <ExplainControl
                      state={explained.states[active.sig] ?? NOT_ASKED}
                      onRequest={(force) => explained.request(active, force)}
                      onToggle={(open) => explained.toggle(active.sig, open)}
                    />
                  )}
                </div>
              )}
            </div>
          );
        })}
      </div>
    </section>
  );
}
