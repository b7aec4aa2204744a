// The compare screen's right-hand column: the panel for the kind of comparison and the report
// foot. It reads the same cached core answers as the views.
import { useCallback, useEffect, useMemo } from 'react';
import { setComparedPair, useAiScope } from '../explain/windowAssistant';
import { PresetPicker } from '../settings/PresetPicker';
import type { SettingsStore } from '../settings/settingsStore';
import { useStore } from '../components/useStore';
import {
  changeFilter,
  focusOverview,
  jumpToChange,
  leftVer,
  rightVer,
  type ChangeFilter,
  type Comparison,
} from '../workspace/comparison';
import { imageInput, overviewInput, pairInput } from '../workspace/derived';
import type { OverviewRow } from '../workspace/engineTypes';
import { useCoreAnswer } from '../workspace/useCoreAnswer';
import { usePageComparison } from '../workspace/usePageComparison';
import { useWorkbook } from '../workspace/useWorkbook';
import { CellReview } from './CellReview';
import type { Workspace } from '../workspace/workspace';
import { ChangeList } from './ChangeList';
import { ImageStatsPanel } from './ImageStatsPanel';
import { OverviewPanel } from './OverviewPanel';
import { PageReview } from './PageReview';
import { choosePanel, hasReportFoot } from './panel';
import { ReportFoot } from './ReportFoot';
import type { Review } from './review';
import type { Mark } from './types';
import { useJudged } from './useJudged';
import './review.css';

export function ReviewSidebar({
  workspace: ws,
  comparison: c,
  review,
  settings,
  showToast,
}: {
  workspace: Workspace;
  comparison: Comparison;
  review: Review;
  // The window's settings, for the preset picker beside the model actions.
  settings: SettingsStore;
  showToast: (text: string) => void;
}) {
  const { marks, reportPending } = useStore(review);
  const aiScope = useAiScope();
  const picker = <PresetPicker store={settings} onFailure={showToast} />;
  const leftId = leftVer(c)?.id;
  const rightId = rightVer(c)?.id;
  useEffect(() => {
    setComparedPair(() => (leftId && rightId ? { leftId, rightId } : null));
  }, [leftId, rightId]);
  const pin = pairInput(c);
  const oin = overviewInput(c);
  const pair = useCoreAnswer(
    pin?.key ?? null,
    () => (pin ? ws.peekPair(pin) : undefined),
    () => ws.pair(pin!),
  );
  const overview = useCoreAnswer(
    oin?.key ?? null,
    () => (oin ? ws.peekOverview(oin) : undefined),
    () => ws.overview(oin!),
  );
  // The pixel view's comparison carries the statistics too: one core call serves both.
  const iin = imageInput(c, c.imageMode === 'pixel');
  const images = useCoreAnswer(
    iin?.key ?? null,
    () => (iin ? ws.peekImages(iin) : undefined),
    () => ws.compareImages(iin!),
  );
  const table = useWorkbook(ws, c);
  const pages = usePageComparison(ws, c);
  // The report waits while page pairs of the shown comparison await their visual check.
  const visualPending = (pages.model?.visualPending ?? 0) > 0 || (pages.model?.visualBusy ?? false);
  useEffect(() => review.setReportPending(visualPending), [review, visualPending]);
  const panel = choosePanel(c, overview.value !== null);
  // The plain table view lists the shown sheet's text changes; its counts are that sheet's.
  const sheetText = table.now?.sheet && table.text ? table.text : null;
  const diff = sheetText ?? pair.value;
  const shownSheet = table.now?.sheet ?? null;
  const shownBook = useMemo(
    () => (sheetText && shownSheet ? { sheets: [shownSheet], texts: [sheetText] } : null),
    [sheetText, shownSheet],
  );
  const judged = useJudged(
    review,
    c,
    { pairDiff: diff, overview: overview.value, workbook: shownBook },
    marks,
  );
  const now = table.now;
  const toggleCell = useCallback(
    (mark: Mark) => {
      const entry = now?.sheet?.changes[now.change];
      if (!now?.sheet || !entry) return;
      ws.engine.cellChangeKey(now.input.left.id, now.input.right.id, now.sheet.name, entry).then(
        (key) => review.handleToggleMark(key, mark),
        () => undefined,
      );
    },
    [now, ws, review],
  );

  const onFilter = useCallback(
    (kind: ChangeFilter) => ws.update((s) => changeFilter(s, kind, ws.derivedNow(s).pairDiff)),
    [ws],
  );
  const onSelect = useCallback(
    (index: number) => ws.update((s) => jumpToChange(s, index, ws.derivedNow(s).pairDiff)),
    [ws],
  );
  const onFocusRow = useCallback((key: string) => ws.update((s) => focusOverview(s, key)), [ws]);
  const onJump = useCallback((id: string, row: OverviewRow) => void ws.jumpFromOverview(id, row), [ws]);

  const body = (() => {
    switch (panel) {
      case 'overview':
        return (
          <OverviewPanel
            overview={overview.value!}
            versionIds={c.versions.map((v) => v.id)}
            selectedKey={c.selectedOvKey}
            marks={marks}
            judged={judged}
            onJump={onJump}
            onToggleMark={review.handleToggleMark}
            onFocusRow={onFocusRow}
            aiScope={aiScope}
            picker={picker}
          />
        );
      case 'changes':
        return (
          <ChangeList
            // A new pair, new options or another model connection start the list afresh.
            key={JSON.stringify([aiScope, leftId, rightId, c.options, sheetText && table.now?.sheet?.name])}
            diff={diff}
            filter={c.filter}
            active={c.activeChangeIdx}
            revealKey={String(c.inspectorReveal)}
            marks={marks}
            judged={judged}
            onFilter={onFilter}
            onSelect={onSelect}
            onToggleMark={review.handleToggleMark}
            onNextUnjudged={review.handleJumpNextUnjudged}
            picker={picker}
          />
        );
      case 'images':
        return <ImageStatsPanel stats={images.value} />;
      case 'cells':
        return <CellReview now={table.now} marks={marks} onToggleMark={toggleCell} aiScope={aiScope} />;
      case 'pages':
        if (!pages.model) return null;
        return (
          <PageReview
            // Another pair or another model connection start the explanations afresh.
            key={JSON.stringify([aiScope, leftId, rightId])}
            record={pages.model}
            selectedKey={pages.model.selected?.key ?? null}
            pageDiff={pages.model.pageDiff}
            activeLineChange={pages.model.activeLineChange}
            focusNonce={pages.model.focusNonce}
            marks={marks}
            onSelect={pages.model.select}
            onToggleMark={review.handleToggleMark}
          />
        );
    }
  })();

  // Until a kind of comparison has its panel, the column stays away rather than stand empty.
  if (!body) return null;
  return (
    <aside className="quillo-review" aria-label="审阅边栏">
      {body}
      {hasReportFoot(panel) && (
        <ReportFoot
          pending={reportPending}
          onCopy={() => void review.handleCopySummary()}
          onExport={(format) => void review.exportReport(format)}
        />
      )}
    </aside>
  );
}
