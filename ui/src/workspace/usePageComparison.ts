// The page comparison of the current state as the page views read it (`pageComparison`): the
// core's record, the listed and selected page pairs, the selected pair's line diff, and the
// operations that select pairs and line changes, step, and filter. Null for other families
// and until the core has answered.
import { useCallback, useEffect, useMemo, useSyncExternalStore } from 'react';
import {
  activeLineChange,
  focusLineChange,
  pagePager,
  selectedPair,
  selectPage,
  stepPage,
  visiblePages,
  type PagePager,
} from '../pages/pageNav';
import type { PageComparisonRecord, PagePair } from '../pages/types';
import { setPageSelection, type Comparison } from './comparison';
import { pageInput, type PageInput } from './derived';
import type { PairDiff } from './engineTypes';
import { useCoreAnswer } from './useCoreAnswer';
import type { Workspace } from './workspace';

export interface PageComparison extends PageComparisonRecord {
  input: PageInput;
  visiblePages: PagePair[];
  selected: PagePair | null;
  select: (key: string, lineChange?: number) => void;
  focusChange: (lineChange: number) => void;
  activeLineChange: number;
  focusNonce: number;
  // The selected pair's line diff; null while it is computed and when its text is missing.
  pageDiff: PairDiff | null;
  pageDiffError: string | null;
  onlyChanged: boolean;
  setOnlyChanged: (on: boolean) => void;
  stepChange: (delta: 1 | -1) => void;
  pagerInfo: PagePager;
  // PDF pairs: the visual check of the page pairs still runs, or its last results are not in
  // the record yet (the report waits).
  visualBusy: boolean;
}

export interface PageAnswer {
  model: PageComparison | null;
  loading: boolean;
  error: string | null;
}

export function usePageComparison(ws: Workspace, c: Comparison): PageAnswer {
  const input = pageInput(c);
  const answer = useCoreAnswer(
    input?.key ?? null,
    () => (input ? ws.peekPages(input) : undefined),
    () => ws.pages(input!),
  );
  const textRecord = answer.value;
  // PDF pairs: the visual check of the text comparison's pairs, its results merged in by the
  // core as they arrive. Only the check of these versions and pairs counts.
  const checked =
    input && textRecord && input.left.family === 'pdf' && input.right.family === 'pdf' ? input : null;
  const checkedPairs = textRecord?.textPages;
  useEffect(() => {
    if (checked && checkedPairs) ws.visualChecks.ensure(checked.left.id, checked.right.id, checkedPairs);
  }, [ws, checked, checkedPairs]);
  const progress = useSyncExternalStore(ws.visualChecks.subscribe, () =>
    checked && checkedPairs
      ? ws.visualChecks.progress(checked.left.id, checked.right.id, checkedPairs)
      : null,
  );
  useCoreAnswer(
    checked && progress
      ? JSON.stringify([checked.key, progress.check, progress.done, progress.finished])
      : null,
    () => (checked && progress ? ws.peekVisualPages(checked, progress) : undefined),
    () => ws.visualPages(checked!, progress!),
  );
  // The newest record with visual results for this input (arrivals re-render through `merged`).
  const record = (input && ws.shownPages(input)) ?? textRecord;
  const visible = useMemo(
    () => (record ? visiblePages(record, c.page.onlyChanged) : []),
    [record, c.page.onlyChanged],
  );
  const selected = selectedPair(visible, c.page.key);
  const diffWanted = input && selected && !selected.missingText ? selected : null;
  const diff = useCoreAnswer(
    diffWanted ? JSON.stringify([input!.key, diffWanted.key]) : null,
    () => (diffWanted ? ws.peekPageDiff(input!, diffWanted) : undefined),
    () => ws.pageDiff(input!, diffWanted!),
  );

  // Each operation works on the state as it is when called, with the record it was made for.
  const withRecord = useCallback(
    (change: (r: PageComparisonRecord, c: Comparison) => Comparison['page']) =>
      ws.update((s) => {
        const now = pageInput(s);
        const r = now && ws.shownPages(now);
        return r ? setPageSelection(s, change(r, s)) : s;
      }),
    [ws],
  );
  const select = useCallback(
    (key: string, lineChange = 0) => withRecord((r, s) => selectPage(r, s.page, key, lineChange)),
    [withRecord],
  );
  const focusChange = useCallback(
    (lineChange: number) =>
      withRecord((r, s) =>
        focusLineChange(selectedPair(visiblePages(r, s.page.onlyChanged), s.page.key), s.page, lineChange),
      ),
    [withRecord],
  );
  const setOnlyChanged = useCallback(
    (on: boolean) => ws.update((s) => setPageSelection(s, { ...s.page, onlyChanged: on })),
    [ws],
  );
  const stepChange = useCallback(
    (delta: 1 | -1) => withRecord((r, s) => stepPage(r, s.page, delta)),
    [withRecord],
  );

  if (!input || !record) return { model: null, loading: answer.loading, error: answer.error };
  const pageDiff = diffWanted ? diff.value : null;
  return {
    model: {
      ...record,
      input,
      visiblePages: visible,
      selected,
      select,
      focusChange,
      activeLineChange: activeLineChange(selected, c.page, pageDiff?.changes.length ?? 0),
      focusNonce: c.page.nonce,
      pageDiff,
      pageDiffError: diffWanted ? diff.error : null,
      onlyChanged: c.page.onlyChanged,
      setOnlyChanged,
      stepChange,
      pagerInfo: pagePager(record, selected),
      visualBusy: checked ? ws.visualBusy(checked, progress) : false,
    },
    loading: false,
    error: null,
  };
}
