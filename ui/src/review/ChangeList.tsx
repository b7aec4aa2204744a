// The change list of text pairs and Word bodies: header with progress, filter tabs with counts,
// one card per change that passes the filter, and the foot with what is left to judge.
import { useLayoutEffect, useMemo, useRef, type ReactNode } from 'react';
import { BatchControl } from '../explain/BatchControl';
import { ExplainControl, type ExplainState } from '../explain/ExplainControl';
import { parseExplanation } from '../explain/parse';
import { windowAssistant } from '../explain/windowAssistant';
import type { ChangeFilter } from '../workspace/comparison';
import type { ChangeBlock, PairDiff } from '../workspace/engineTypes';
import { chunked } from '../workspace/chunks';
import { LazyChunks } from '../workspace/LazyChunks';
import { scrollNearest } from '../workspace/scrolling';
import { NOT_ASKED, useExplanations } from './explanations';
import { MarkControl } from './MarkControl';
import type { Judged } from './marks';
import { PanelHeader } from './PanelHeader';
import { filterCounts, FILTER_TABS, footText, KIND_SYMBOLS, kindWord, snippetLines } from './panel';
import type { Mark, Marks } from './types';

export interface ChangeListProps {
  diff: PairDiff | null;
  filter: ChangeFilter;
  active: number;
  revealKey: string;
  marks: Marks;
  // The core's count of the report (null until it answers).
  judged: Judged | null;
  onFilter: (filter: ChangeFilter) => void;
  onSelect: (index: number) => void;
  onToggleMark: (key: string, mark: Mark) => void;
  onNextUnjudged: () => void;
  // The preset picker shown beside the batch control.
  picker?: ReactNode;
}

// Cards are drawn in chunks, only those near the visible part of the list and the current
// card's: a long comparison has thousands of changes.
const CARD_CHUNK = 40;
const CARD_HEIGHT = 62;
const NO_CHANGES: ChangeBlock[] = [];

export function ChangeList(props: ChangeListProps) {
  const { diff, filter, active, marks, judged } = props;
  const changes = diff?.changes ?? NO_CHANGES;
  const counts = filterCounts(changes);
  const shown = useMemo(
    () => changes.filter((change) => filter === 'all' || change.kind === filter),
    [changes, filter],
  );
  const chunks = useMemo(() => chunked(shown, CARD_CHUNK), [shown]);
  const currentAt = shown.findIndex((change) => change.index === active);
  const list = useRef<HTMLDivElement>(null);

  // Keep the current card in sight when the current change, the diff or a reveal request changes.
  useLayoutEffect(() => {
    const pane = list.current;
    const card = pane?.querySelector<HTMLElement>('.quillo-card.is-current');
    if (pane && card) scrollNearest(pane, card);
  }, [active, diff, props.revealKey]);

  const explained = useExplanations();
  const excerpts = useMemo(
    () => changes.map((change) => ({ sig: change.sig, left: change.leftText, right: change.rightText })),
    [changes],
  );
  const foot = judged && footText(judged.total, judged.ok, judged.doubt);
  return (
    <section className="quillo-review-panel" aria-label="变化与批注">
      <PanelHeader title="变化与批注" count={`${changes.length} 处`} judged={judged} />
      <BatchControl
        assistant={windowAssistant()}
        changes={excerpts}
        onResult={explained.publish}
        picker={props.picker}
      />
      <div className="quillo-review-tabs" role="tablist" aria-label="筛选变化">
        {FILTER_TABS.map(([kind, word]) => (
          <button
            key={kind}
            type="button"
            role="tab"
            aria-selected={filter === kind}
            className="quillo-review-tab"
            onClick={() => props.onFilter(kind)}
          >
            {word}
            <span className="quillo-review-tab-count">{counts[kind]}</span>
          </button>
        ))}
      </div>
      <div className="quillo-review-list" ref={list}>
        {shown.length === 0 ? (
          <p className="quillo-review-empty">当前筛选下没有变化。</p>
        ) : (
          <LazyChunks
            chunks={chunks}
            pinned={currentAt < 0 ? null : Math.floor(currentAt / CARD_CHUNK)}
            rowHeight={CARD_HEIGHT}
            scroller=".quillo-review-list"
            draw={(cards) =>
              cards.map((change) => (
                <ChangeCard
                  key={change.sig}
                  change={change}
                  current={change.index === active}
                  mark={marks[change.sig]}
                  explanation={explained.states[change.sig] ?? NOT_ASKED}
                  onExplain={explained.request}
                  onToggleExplanation={explained.toggle}
                  onSelect={props.onSelect}
                  onToggleMark={props.onToggleMark}
                />
              ))
            }
          />
        )}
      </div>
      {filter === 'all' && changes.length > 0 && foot && (
        <footer className="quillo-review-listfoot">
          <span>{foot.text}</span>
          {foot.unjudged && (
            <button type="button" className="quillo-link" onClick={props.onNextUnjudged}>
              下一处未判断
            </button>
          )}
        </footer>
      )}
    </section>
  );
}

function ChangeCard({
  change,
  current,
  mark,
  explanation,
  onExplain,
  onToggleExplanation,
  onSelect,
  onToggleMark,
}: {
  change: ChangeBlock;
  current: boolean;
  mark: Mark | undefined;
  explanation: ExplainState;
  onExplain: (change: ChangeBlock, force: boolean) => void;
  onToggleExplanation: (sig: string, open: boolean) => void;
  onSelect: (index: number) => void;
  onToggleMark: (key: string, mark: Mark) => void;
}) {
  const snippets = snippetLines(change);
  const block = change.kind !== 'm';
  const tag = explanation.result && parseExplanation(explanation.result.note).tag;
  return (
    <div
      className={`quillo-card kind-${change.kind}${current ? ' is-current' : ''}`}
      data-change={change.index}
      aria-current={current || undefined}
    >
      <button type="button" className="quillo-card-main" onClick={() => onSelect(change.index)}>
        <span className="quillo-card-line">
          <span className={`quillo-card-kind kind-${change.kind}`} aria-hidden="true">
            {KIND_SYMBOLS[change.kind]}
          </span>
          <span className="quillo-card-word">{kindWord(change)}</span>
          <span className="quillo-card-label">{change.lineLabel}</span>
          {mark && (
            <span className={`quillo-card-mark mark-${mark}`}>{mark === 'ok' ? '✓ 认可' : '? 存疑'}</span>
          )}
        </span>
        {snippets.removed !== null && (
          <span
            className={`quillo-snippet is-removed${block ? ' is-block' : ''}`}
          >{`−${snippets.removed}`}</span>
        )}
        {snippets.added !== null && (
          <span className={`quillo-snippet is-added${block ? ' is-block' : ''}`}>{`+${snippets.added}`}</span>
        )}
        {!current && tag && <span className="quillo-explain-tag">{tag}</span>}
      </button>
      {current && (
        <div className="quillo-card-controls">
          <MarkControl mark={mark} onToggle={(next) => onToggleMark(change.sig, next)} />
          <ExplainControl
            state={explanation}
            onRequest={(force) => onExplain(change, force)}
            onToggle={(open) => onToggleExplanation(change.sig, open)}
          />
        </div>
      )}
    </div>
  );
}
