// The change stepper of text comparisons: over the changed overview rows in the overview, else
// over the pair diff's changes narrowed by the filter; in the workbook grid over the shown
// sheet's cell changes; for PDFs and presentations over the changed page pairs. Images have none.
import { pagePager, selectedPair, stepPage, visiblePages } from '../pages/pageNav';
import type { PageComparisonRecord } from '../pages/types';
import { activeFamily, currentMode, focusOverview, jumpToChange, type Comparison } from './comparison';
import type { Overview, PairDiff } from './engineTypes';
import { stepWithin, workbookPager } from './workbookNav';
import type { SheetComparison } from './workbookTypes';

export interface PagerInfo {
  show: boolean;
  text: string;
  canPrev: boolean;
  canNext: boolean;
}

export interface Derived {
  pairDiff: PairDiff | null;
  overview: Overview | null;
  // Tables in the grid views: the sheet shown, whose cell changes the stepper walks.
  sheet?: SheetComparison | null;
  // PDFs and decks: the page comparison once the core has answered.
  pages?: PageComparisonRecord | null;
}

const HIDDEN: PagerInfo = { show: false, text: '—', canPrev: false, canNext: false };

type Navigation = 'overview' | 'pair' | 'workbook' | 'pages' | 'none';

function navigation(c: Comparison, d: Derived): Navigation {
  const family = activeFamily(c);
  // The plain table view steps through its sheet text like a text pair.
  if (family === 'table') return currentMode(c) === 'plain' ? 'pair' : 'workbook';
  if (family === 'pdf' || family === 'presentation') return 'pages';
  if (family === 'image') return 'none';
  return c.textMode === 'ov' && d.overview ? 'overview' : 'pair';
}

function changedRowKeys(overview: Overview): string[] {
  return overview.rows.filter((row) => row.changed).map((row) => row.key);
}

// Indices of the changes the filter lets through, in order.
function filteredChanges(c: Comparison, diff: PairDiff | null): number[] {
  const changes = diff?.changes ?? [];
  return changes.filter((change) => c.filter === 'all' || change.kind === c.filter).map((ch) => ch.index);
}

export function pagerInfo(c: Comparison, d: Derived): PagerInfo {
  const nav = navigation(c, d);
  if (nav === 'none') return HIDDEN;
  if (nav === 'pages') {
    if (!d.pages) return HIDDEN;
    return pagePager(d.pages, selectedPair(visiblePages(d.pages, c.page.onlyChanged), c.page.key));
  }
  if (nav === 'workbook') return workbookPager(d.sheet ?? null, c.activeChangeIdx);
  if (nav === 'overview') {
    const keys = changedRowKeys(d.overview!);
    const index = c.selectedOvKey === null ? -1 : keys.indexOf(c.selectedOvKey);
    return {
      show: keys.length > 0,
      text: `${index >= 0 ? index + 1 : 1} / ${keys.length}`,
      canPrev: index > 0,
      canNext: keys.length >= 2 && index !== keys.length - 1,
    };
  }
  const list = filteredChanges(c, d.pairDiff);
  const position = list.indexOf(c.activeChangeIdx);
  return {
    show: true,
    text: `${position >= 0 ? position + 1 : '–'} / ${list.length}`,
    canPrev: position > 0,
    canNext: list.length > 0 && (position < 0 || position < list.length - 1),
  };
}

export function stepChange(c: Comparison, d: Derived, delta: 1 | -1): Comparison {
  const nav = navigation(c, d);
  if (nav === 'none') return c;
  if (nav === 'pages') {
    if (!d.pages) return c;
    const page = stepPage(d.pages, c.page, delta);
    return page === c.page ? c : { ...c, page };
  }
  if (nav === 'workbook') {
    const count = d.sheet?.changes.length ?? 0;
    if (count === 0) return c;
    return {
      ...c,
      activeChangeIdx: stepWithin(c.activeChangeIdx, count, delta),
      flashNonce: c.flashNonce + 1,
    };
  }
  if (nav === 'overview') {
    const keys = changedRowKeys(d.overview!);
    if (keys.length === 0) return c;
    const selected = c.selectedOvKey === null ? -1 : keys.indexOf(c.selectedOvKey);
    // With nothing selected the first changed row counts as current.
    const from = selected < 0 ? 0 : selected;
    const to = Math.max(0, Math.min(keys.length - 1, from + delta));
    return focusOverview(c, keys[to]);
  }
  const list = filteredChanges(c, d.pairDiff);
  if (list.length === 0) return c;
  const position = list.indexOf(c.activeChangeIdx);
  const to =
    position < 0
      ? delta > 0
        ? 0
        : list.length - 1
      : Math.max(0, Math.min(list.length - 1, position + delta));
  return jumpToChange(c, list[to], d.pairDiff);
}
