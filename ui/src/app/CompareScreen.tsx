// The compare screen: versions header, the results area showing the view the state chooses,
// the comparison tools and find bar, and the toolbar's view switch and change stepper.
import { lazy, Suspense, useCallback, useEffect, useMemo, useState } from 'react';
import '../theme/tokens.css';
import '../workspace/workspace.css';
import { ChangeStepper } from '../workspace/ChangeStepper';
import { chooseView, findSupported, showsBottomTools } from '../workspace/chooseView';
import {
  activeFamily,
  changeTextMode,
  jumpToChange,
  leftVer,
  rightVer,
  selectBase,
  selectFromWord,
  selectSide,
  setFlag,
  setImageMode,
  setOption,
  setOverviewScroll,
  setSelectedOvKey,
  setSourceMode,
  type Comparison,
} from '../workspace/comparison';
import { CompareTools } from '../workspace/CompareTools';
import { imageInput, overviewInput, pairInput } from '../workspace/derived';
import type { OverviewRow } from '../workspace/engineTypes';
import { FindBar } from '../workspace/FindBar';
import { ImageView } from '../workspace/ImageView';
import { FindOpenContext } from '../workspace/LazyChunks';
import { MergedView } from '../workspace/MergedView';
import { isDocument, type Mode } from '../workspace/modes';
import { OverviewTable } from '../workspace/OverviewTable';
import { RedlineView } from '../workspace/RedlineView';
import { SideBySideView } from '../workspace/SideBySideView';
import { pagerInfo } from '../workspace/stepping';
import { ToolbarSlot } from '../workspace/ToolbarSlot';
import { useCoreAnswer } from '../workspace/useCoreAnswer';
import { firstChunkLines, useRowLines } from '../workspace/useRowLines';
import { OverviewHeader, PairHeader, type HeaderActions } from '../workspace/VersionsHeader';
import { ViewSwitch } from '../workspace/ViewSwitch';
import type { Workspace } from '../workspace/workspace';
import { SheetBar, TableResults, useTableFind } from '../workspace/TableResults';
import '../workspace/workbook.css';
import { useWorkbook } from '../workspace/useWorkbook';
import { usePageComparison } from '../workspace/usePageComparison';
import { usePageFind } from '../workspace/usePageFind';
import { isPaged } from '../pages/core';
import { PageView } from '../pageview/PageView';
import { windowPageRedlines } from '../redline/core';
import { PdfRedlineView } from '../redline/PdfRedlineView';

// The rendered originals bring the Word page renderer with them: loaded when first shown.
const OriginalPair = lazy(() =>
  import('../originals/OriginalPair').then((m) => ({ default: m.OriginalPair })),
);

export function CompareScreen({
  workspace: ws,
  comparison: c,
  dialogOpen,
  marks,
}: {
  workspace: Workspace;
  comparison: Comparison;
  dialogOpen: () => boolean;
  // The window's review marks, for the overview's status column.
  marks?: Readonly<Record<string, 'ok' | 'doubt'>>;
}) {
  const [results, setResults] = useState<HTMLDivElement | null>(null);
  const [findOpen, setFindOpen] = useState(false);
  const pin = pairInput(c);
  const oin = overviewInput(c);
  const view = chooseView(c, oin !== null);
  const pair = useCoreAnswer(
    pin?.key ?? null,
    () => (pin ? ws.peekPair(pin) : undefined),
    () =>
      ws
        .pair(pin!)
        .then((diff) =>
          firstChunkLines(pin!.left, pin!.right, diff, c.activeChangeIdx, c.changedLinesOnly).then(
            () => diff,
          ),
        ),
  );
  const overview = useCoreAnswer(
    oin?.key ?? null,
    () => (oin ? ws.peekOverview(oin) : undefined),
    () => ws.overview(oin!),
  );
  const redlineKey = view === 'redline' && activeFamily(c) === 'word' && pin && pair.value ? pin.key : null;
  const redline = useCoreAnswer(
    redlineKey,
    () => (redlineKey ? ws.peekRedline(redlineKey) : undefined),
    () => ws.redline(pin!, pair.value!),
  );
  // The difference picture is made only for the pixel view; the other views show the pictures.
  const iin = c.imageMode === 'pixel' ? imageInput(c, true) : null;
  const imageDiff = useCoreAnswer(
    iin?.key ?? null,
    () => (iin ? ws.peekImages(iin) : undefined),
    () => ws.compareImages(iin!),
  );
  const table = useWorkbook(ws, c);
  const isTable = view === 'table';
  const tableFind = useTableFind(ws, c, table.now, isTable && findOpen);
  const pages = usePageComparison(ws, c);
  const paged = isPaged(activeFamily(c));
  const derived = isTable || paged ? ws.derivedNow(c) : { pairDiff: pair.value, overview: overview.value };
  const versionIds = useMemo(() => c.versions.map((v) => v.id), [c.versions]);
  const supported = findSupported(c);

  const select = useCallback(
    (index: number) => ws.update((s) => jumpToChange(s, index, ws.derivedNow(s).pairDiff, false)),
    [ws],
  );
  const selectFromDocument = useCallback(
    (index: number) => ws.update((s) => selectFromWord(s, index, ws.derivedNow(s).pairDiff)),
    [ws],
  );
  const pageModel = pages.model;
  const pageFind = usePageFind(ws, pageModel, view === 'pages' && findOpen && supported, c.changedLinesOnly);
  const pageActions = {
    selectLineChange: (index: number) => pageModel?.focusChange(index),
    selectFromMark: (index: number) => {
      pageModel?.focusChange(index);
      ws.update((s) => ({ ...s, inspectorReveal: s.inspectorReveal + 1 }));
    },
    rerun: (versionId: string, page: number) => void ws.rerun(versionId, page),
  };
  const jumpFromRow = useCallback((id: string, row: OverviewRow) => void ws.jumpFromOverview(id, row), [ws]);
  const selectRow = useCallback((key: string) => ws.update((s) => setSelectedOvKey(s, key)), [ws]);
  const recordScroll = useCallback((top: number) => ws.update((s) => setOverviewScroll(s, top)), [ws]);

  const header: HeaderActions = {
    selectSide: (side, id) => ws.update((s) => selectSide(s, side, id)),
    swap: ws.swap,
    selectBase: (id) => ws.update((s) => selectBase(s, id)),
    jumpToVersion: (id) => void ws.jumpFromOverview(id),
    setOnlyChanged: (on) => ws.update((s) => setFlag(s, 'onlyChanged', on)),
  };

  const chooseMode = (mode: Mode) =>
    ws.update((s) => {
      const family = activeFamily(s);
      if (family === 'image') return setImageMode(s, mode as 'curtain');
      if (isDocument(family)) return setSourceMode(s, mode as 'original');
      if (family === 'table')
        return mode === 'plain'
          ? { ...s, textMode: 'uni' }
          : { ...setFlag(s, 'byAddress', mode === 'address'), textMode: 'split' };
      return changeTextMode(s, mode as 'split');
    });

  // Mod+F opens the find bar where find works.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (!(event.metaKey || event.ctrlKey) || event.altKey || event.shiftKey) return;
      if (event.key.toLowerCase() !== 'f' || !supported || dialogOpen()) return;
      event.preventDefault();
      setFindOpen(false);
      requestAnimationFrame(() => setFindOpen(true));
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [supported, dialogOpen]);

  const tools = {
    openFind: () => setFindOpen(true),
    setIgnoreSpace: (on: boolean) => ws.update((s) => setOption(s, 'ignoreSpace', on)),
    setIgnoreCase: (on: boolean) => ws.update((s) => setOption(s, 'ignoreCase', on)),
    setChangedLinesOnly: (on: boolean) => ws.update((s) => setFlag(s, 'changedLinesOnly', on)),
    setSyncScroll: (on: boolean) => ws.update((s) => setFlag(s, 'syncScroll', on)),
  };

  const left = leftVer(c);
  const right = rightVer(c);
  // The row views read the pair's lines as they arrive; find waits for all of them.
  const textFind = findOpen && supported && (view === 'split' || view === 'merged');
  const lines = useRowLines(left, right, textFind);
  const findReady = !textFind || (lines?.complete ?? false);
  const overviewShown = view === 'overview' && overview.value;
  const oneRow = view !== 'image' && (c.textMode === 'uni' || view === 'redline');
  const resetKey = JSON.stringify([
    left?.id,
    right?.id,
    c.textMode,
    c.byAddress,
    c.sourceMode,
    c.changedLinesOnly,
    c.options,
  ]);

  const body = (() => {
    const rowsError = view === 'split' || view === 'merged' ? lines?.error : null;
    const error = pair.error ?? overview.error ?? redline.error ?? rowsError;
    if (error) return <div className="quillo-view-message">{error}</div>;
    if (view === 'overview') {
      if (!overview.value) return <Loading />;
      return (
        <OverviewTable
          overview={overview.value}
          versionIds={versionIds}
          onlyChanged={c.onlyChanged}
          selectedKey={c.selectedOvKey}
          focus={c.overviewFocus}
          scrollTop={c.overviewScroll}
          marks={marks}
          onSelect={selectRow}
          onJump={jumpFromRow}
          onScroll={recordScroll}
        />
      );
    }
    if (view === 'image')
      return left && right ? (
        <ImageView left={left} right={right} mode={c.imageMode} diff={imageDiff.value} />
      ) : null;
    if (view === 'table')
      return (
        <TableResults
          ws={ws}
          c={c}
          answer={table}
          marks={marks ?? {}}
          findPlace={tableFind.place}
          onSelectText={select}
        />
      );
    if (view === 'pages') {
      if (pages.error) return <div className="quillo-view-message">{pages.error}</div>;
      if (!pages.model || !left || !right) return <Loading />;
      return (
        <PageView
          c={c}
          model={pages.model}
          left={left}
          right={right}
          actions={pageActions}
          tools={supported ? <CompareTools c={c} actions={tools} /> : null}
        />
      );
    }
    if (view === 'redline' && paged) {
      if (pages.error) return <div className="quillo-view-message">{pages.error}</div>;
      if (!pageModel) return <Loading />;
      return (
        <PdfRedlineView
          pairs={pageModel.textPages}
          redlines={windowPageRedlines}
          selectedKey={pageModel.selected?.key ?? null}
          activeChange={pageModel.activeLineChange}
          flashNonce={pageModel.focusNonce}
          onSelectPage={pageModel.select}
          onSelectChange={pageModel.select}
        />
      );
    }
    if (!pin) return null;
    // The drawn originals stay while a new pair diff is on its way (they are drawn once per
    // version); only their marks wait for it.
    if (view === 'original' && left && right)
      return (
        <Suspense fallback={<Loading />}>
          <OriginalPair
            left={left}
            right={right}
            diff={pair.value ?? null}
            activeChangeIdx={c.activeChangeIdx}
            repeat={c.flashNonce}
            onSelectChange={selectFromDocument}
          />
        </Suspense>
      );
    if (!pair.value || !left || !right) return <Loading />;
    if (view === 'redline') {
      if (!redline.value) return <Loading />;
      return (
        <RedlineView
          redline={redline.value}
          active={c.activeChangeIdx}
          flashNonce={c.flashNonce}
          onSelect={select}
        />
      );
    }
    if (view === 'merged')
      return (
        <MergedView
          diff={pair.value}
          leftLines={lines?.left ?? []}
          rightLines={lines?.right ?? []}
          rowLines={lines ?? undefined}
          active={c.activeChangeIdx}
          flashNonce={c.flashNonce}
          changedLinesOnly={c.changedLinesOnly}
          overview={overview.value}
          versionIds={versionIds}
          leftId={left.id}
          rightId={right.id}
          onSelect={select}
        />
      );
    return (
      <SideBySideView
        diff={pair.value}
        leftLines={lines?.left ?? []}
        rightLines={lines?.right ?? []}
        rowLines={lines ?? undefined}
        active={c.activeChangeIdx}
        flashNonce={c.flashNonce}
        sync={c.syncScroll}
        onlyChanges={c.changedLinesOnly}
        headings
        versionsKey={`${left.id}|${right.id}`}
        onSelect={select}
      />
    );
  })();

  return (
    <main className="quillo-compare" data-view={view}>
      <ToolbarSlot place="centre">
        <ViewSwitch c={c} onChoose={chooseMode} />
      </ToolbarSlot>
      <ToolbarSlot place="right">
        <ChangeStepper info={pagerInfo(c, derived)} onStep={ws.stepChange} />
      </ToolbarSlot>
      {overviewShown ? (
        <OverviewHeader c={c} overview={overview.value!} actions={header} />
      ) : (
        view !== 'overview' && <PairHeader c={c} oneRow={oneRow} actions={header} />
      )}
      <div className="quillo-results" ref={setResults} tabIndex={-1}>
        <FindOpenContext.Provider value={findOpen && supported && findReady}>{body}</FindOpenContext.Provider>
        {findOpen && supported && !findReady && (
          <div className="quillo-find-bar is-waiting">{lines?.error ?? '正在载入全文…'}</div>
        )}
        {findOpen && supported && findReady && (
          <FindBar
            results={results}
            model={isTable ? tableFind.model : view === 'pages' ? pageFind : null}
            resetKey={resetKey}
            onClose={() => {
              setFindOpen(false);
              results?.focus();
            }}
          />
        )}
      </div>
      {showsBottomTools(c, view) && <CompareTools c={c} actions={tools} />}
      {isTable && table.now && (
        <SheetBar ws={ws} c={c} now={table.now} tools={<CompareTools c={c} actions={tools} />} />
      )}
    </main>
  );
}

function Loading() {
  return <div className="quillo-view-message">正在载入视图…</div>;
}
