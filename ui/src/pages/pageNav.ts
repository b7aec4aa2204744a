// Navigation of the page view: which page pairs are listed, which one is selected, the line
// change current within it, and stepping from one changed pair to the next. Pure functions over
// the core's page comparison and the view's own selection.
import type { PageComparisonRecord, PagePair, PageSelection } from './types';

export interface PagePager {
  show: boolean;
  text: string;
  canPrev: boolean;
  canNext: boolean;
}

// Listed with "只看有改动页": the pairs that changed and those whose visual check has not
// answered yet or failed.
export function isListedWhenOnlyChanged(pair: PagePair): boolean {
  return pair.changed || pair.visual === 'pending' || pair.visual === 'failed';
}

export function visiblePages(record: PageComparisonRecord, onlyChanged: boolean): PagePair[] {
  return onlyChanged ? record.pages.filter(isListedWhenOnlyChanged) : record.pages;
}

// The visible pair with the selected key, else the first visible pair that changed or lacks
// text, else the first visible pair.
export function selectedPair(visible: readonly PagePair[], key: string | null): PagePair | null {
  return (
    (key !== null ? visible.find((p) => p.key === key) : undefined) ??
    visible.find((p) => p.changed || p.missingText) ??
    visible[0] ??
    null
  );
}

// Selects a pair (and one of its line changes); a pair the filter hides turns the filter off.
export function selectPage(
  record: PageComparisonRecord,
  sel: PageSelection,
  key: string,
  lineChange = 0,
): PageSelection {
  const hidden = sel.onlyChanged && !visiblePages(record, true).some((p) => p.key === key);
  return { key, lineChange, nonce: sel.nonce + 1, onlyChanged: hidden ? false : sel.onlyChanged };
}

// A line change of the selected pair becomes current.
export function focusLineChange(
  selected: PagePair | null,
  sel: PageSelection,
  lineChange: number,
): PageSelection {
  if (!selected) return sel;
  return { ...sel, key: selected.key, lineChange, nonce: sel.nonce + 1 };
}

// The current line change: the chosen one while it belongs to the selected pair and exists in
// its diff, else the first.
export function activeLineChange(selected: PagePair | null, sel: PageSelection, changeCount: number): number {
  if (!selected || sel.key !== selected.key) return 0;
  return sel.lineChange >= 0 && sel.lineChange < changeCount ? sel.lineChange : 0;
}

function sortedChanges(record: PageComparisonRecord): PagePair[] {
  return [...record.changes].sort((a, b) => a.index - b.index);
}

// The changed pair before or after the selected one, by pair index, so that stepping also works
// from an unchanged pair; null at either end.
export function neighbourChange(
  record: PageComparisonRecord,
  selected: PagePair | null,
  delta: 1 | -1,
): PagePair | null {
  const changes = sortedChanges(record);
  const at = selected?.index ?? -1;
  if (delta > 0) return changes.find((p) => p.index > at) ?? null;
  if (!selected) return null;
  return changes.filter((p) => p.index < at).pop() ?? null;
}

export function stepPage(record: PageComparisonRecord, sel: PageSelection, delta: 1 | -1): PageSelection {
  const selected = selectedPair(visiblePages(record, sel.onlyChanged), sel.key);
  const to = neighbourChange(record, selected, delta);
  return to ? selectPage(record, sel, to.key) : sel;
}

export function pagePager(record: PageComparisonRecord, selected: PagePair | null): PagePager {
  const changes = sortedChanges(record);
  const position = selected ? changes.findIndex((p) => p.key === selected.key) : -1;
  return {
    show: changes.length > 0,
    text: `${position >= 0 ? position + 1 : '–'} / ${changes.length}`,
    canPrev: neighbourChange(record, selected, -1) !== null,
    canNext: neighbourChange(record, selected, 1) !== null,
  };
}

// The page numbers of a pair shown alone: the line above a page present on one side only.
export function oneSidedLine(pair: PagePair): string | null {
  if (pair.leftIndex !== null && pair.rightIndex === null)
    return `删除页 · 仅在左侧版本的第 ${pair.leftIndex + 1} 页出现`;
  if (pair.leftIndex === null && pair.rightIndex !== null)
    return `新增页 · 仅在右侧版本的第 ${pair.rightIndex + 1} 页出现`;
  return null;
}
