// The page view of PDFs and decks: the selected page pair as rendered originals, as page texts
// side by side, or as page pictures compared pixel by pixel; for PDFs the sources bar naming
// where each page's text came from (with a re-run of recognition); and the bottom bar with the
// page picker, the pair's status, the comparison tools and the switches.
import { useState, type ReactNode } from 'react';
import type { Version } from '../intake/types';
import { PageOriginals } from '../originals/PageOriginals';
import { oneSidedLine } from '../pages/pageNav';
import { canRerun, rerunKey } from '../pages/rerun';
import { missingTextBody, missingTextNote, pageTextSource } from '../pages/textSource';
import type { PagePair, PageRecord } from '../pages/types';
import type { Comparison } from '../workspace/comparison';
import { SideBySideView } from '../workspace/SideBySideView';
import type { PageComparison } from '../workspace/usePageComparison';
import { PagePicker } from './PagePicker';
import { PagePixels } from './PagePixels';
import './pageview.css';

export const NO_PAGES = '没有符合筛选条件的页面';
export const NO_BODY = '此页没有可比较的正文，可在「原件对照」查看';
export const MISSING_TEXT = '请核对原件，此组页面的正文无法完整对照。';

export interface PageViewActions {
  // A line of the page texts clicked: that line change of the selected pair.
  selectLineChange: (index: number) => void;
  // A mark on a drawn page clicked: the line change, revealed in the sidebar.
  selectFromMark: (index: number) => void;
  rerun: (versionId: string, page: number) => void;
}

export function PageView({
  c,
  model,
  left,
  right,
  actions,
  tools,
}: {
  c: Comparison;
  model: PageComparison;
  left: Version;
  right: Version;
  actions: PageViewActions;
  // The comparison tools, where find works.
  tools: ReactNode;
}) {
  const pair = model.selected;
  const [sync, setSync] = useState(true);
  const line = pair && oneSidedLine(pair);
  const both = pair !== null && pair.leftIndex !== null && pair.rightIndex !== null;
  return (
    <div className="quillo-pageview" data-mode={c.sourceMode}>
      {line && <div className="quillo-page-onesided">{line}</div>}
      <div className="quillo-page-body">
        <PageBody c={c} model={model} left={left} right={right} sync={sync} actions={actions} />
      </div>
      {pair && left.family === 'pdf' && (
        <SourcesBar c={c} pair={pair} left={left} right={right} rerun={actions.rerun} />
      )}
      <div className="quillo-page-bar">
        <PagePicker visible={model.visiblePages} selected={pair} onSelect={(key) => model.select(key)} />
        {pair && <span className="quillo-page-status">{pair.status}</span>}
        <span className="quillo-page-bar-end">
          {tools}
          {c.sourceMode === 'original' && both && (
            <label className="quillo-switch">
              <input
                type="checkbox"
                role="switch"
                checked={sync}
                onChange={(e) => setSync(e.target.checked)}
              />
              左右同步滚动
            </label>
          )}
          <label className="quillo-switch">
            <input
              type="checkbox"
              role="switch"
              checked={model.onlyChanged}
              onChange={(e) => model.setOnlyChanged(e.target.checked)}
            />
            只看有改动页
          </label>
        </span>
      </div>
    </div>
  );
}

function PageBody({
  c,
  model,
  left,
  right,
  sync,
  actions,
}: {
  c: Comparison;
  model: PageComparison;
  left: Version;
  right: Version;
  sync: boolean;
  actions: PageViewActions;
}) {
  const pair = model.selected;
  if (!pair) return <div className="quillo-view-message">{NO_PAGES}</div>;
  const both = pair.leftIndex !== null && pair.rightIndex !== null;
  if (c.sourceMode === 'pixels' && both)
    return <PagePixels key={pair.key} left={left} right={right} pair={pair} />;
  if (c.sourceMode === 'original' || c.sourceMode === 'pixels')
    return (
      <PageOriginals
        left={left}
        right={right}
        pair={pair}
        diff={model.pageDiff}
        activeChangeIdx={model.activeLineChange}
        repeat={model.focusNonce}
        syncScroll={sync}
        onSelectChange={actions.selectFromMark}
      />
    );
  if (pair.missingText) return <MissingText pair={pair} />;
  if (model.pageDiffError) return <div className="quillo-view-message">{model.pageDiffError}</div>;
  const diff = model.pageDiff;
  if (!diff) return <div className="quillo-view-message">正在载入视图…</div>;
  if (diff.rows.length === 0) return <div className="quillo-view-message">{NO_BODY}</div>;
  return (
    <SideBySideView
      diff={diff}
      leftLines={pair.before?.lines ?? []}
      rightLines={pair.after?.lines ?? []}
      active={model.activeLineChange}
      flashNonce={model.focusNonce}
      sync={c.syncScroll}
      onlyChanges={c.changedLinesOnly}
      headings={false}
      single={pair.rightIndex === null ? 'a' : pair.leftIndex === null ? 'b' : undefined}
      findPrefix={pair.key}
      versionsKey={pair.key}
      onSelect={actions.selectLineChange}
    />
  );
}

// A pair whose text cannot be compared: the warning and each page's text with its note.
function MissingText({ pair }: { pair: PagePair }) {
  const pages = (
    [
      ['a', pair.before],
      ['b', pair.after],
    ] as const
  ).filter((p): p is readonly ['a' | 'b', PageRecord] => p[1] !== undefined);
  return (
    <div className="quillo-page-missing">
      <div className="quillo-page-warning">{MISSING_TEXT}</div>
      <div className={`quillo-page-texts${pages.length === 1 ? ' is-single' : ''}`}>
        {pages.map(([side, page]) => {
          const note = missingTextNote(page);
          return (
            <section key={side} className="quillo-page-text">
              {note && <div className="quillo-page-note">{note}</div>}
              <div className="quillo-page-lines" data-find={`${pair.key}${side}`}>
                {missingTextBody(page)}
              </div>
            </section>
          );
        })}
      </div>
    </div>
  );
}

// Where each page's text came from, and a re-run of recognition for recognised pages.
function SourcesBar({
  c,
  pair,
  left,
  right,
  rerun,
}: {
  c: Comparison;
  pair: PagePair;
  left: Version;
  right: Version;
  rerun: (versionId: string, page: number) => void;
}) {
  const halves = [
    { letter: 'A', version: left, index: pair.leftIndex, page: pair.before },
    { letter: 'B', version: right, index: pair.rightIndex, page: pair.after },
  ].filter((h) => h.index !== null && h.page !== undefined);
  return (
    <div className="quillo-page-sources">
      {halves.map(({ letter, version, index, page }) => {
        const busy = c.rerunning.includes(rerunKey(version.id, index!));
        return (
          <div key={letter} className="quillo-page-source">
            <span>{`${letter} · ${pageTextSource(page!)}`}</span>
            {canRerun(version, page) && (
              <button
                type="button"
                className="quillo-text-button"
                aria-label={`重跑版本 ${letter} 第 ${index! + 1} 页 OCR`}
                disabled={busy}
                onClick={() => rerun(version.id, index!)}
              >
                {busy ? '识别中…' : '重跑 OCR'}
              </button>
            )}
          </div>
        );
      })}
    </div>
  );
}
