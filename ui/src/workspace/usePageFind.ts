// Find over the page texts of PDFs and decks in the body view: every listed page pair, not only
// the one shown. Pairs lacking text give their two page texts whole; the others give the lines
// of their diff, left then right, as the side-by-side view draws them (unchanged rows left out
// with "只看改动行"). Revealing a hit selects its pair, whose view then draws the hit's element.
import { useEffect, useMemo, useRef, useState } from 'react';
import type { PagePair } from '../pages/types';
import type { PairDiff } from './engineTypes';
import { itemsFindModel, type FindModel } from './FindBar';
import type { PageComparison } from './usePageComparison';
import type { Workspace } from './workspace';

export interface PageFindItem {
  id: string;
  text: string;
  pair: string;
}

export function pageFindItems(
  pairs: readonly PagePair[],
  diffs: ReadonlyMap<string, PairDiff>,
  onlyChanges: boolean,
): PageFindItem[] {
  const items: PageFindItem[] = [];
  for (const pair of pairs) {
    if (pair.missingText) {
      for (const [side, page] of [
        ['a', pair.before],
        ['b', pair.after],
      ] as const)
        if (page) items.push({ id: `${pair.key}${side}`, text: page.lines.join('\n'), pair: pair.key });
      continue;
    }
    const diff = diffs.get(pair.key);
    if (!diff) continue;
    for (const row of diff.rows) {
      if (onlyChanges && row.kind === 's') continue;
      if (row.leftIdx !== null)
        items.push({
          id: `${pair.key}a${row.leftIdx}`,
          text: pair.before?.lines[row.leftIdx] ?? '',
          pair: pair.key,
        });
      if (row.rightIdx !== null)
        items.push({
          id: `${pair.key}b${row.rightIdx}`,
          text: pair.after?.lines[row.rightIdx] ?? '',
          pair: pair.key,
        });
    }
  }
  return items;
}

export function usePageFind(
  ws: Workspace,
  model: PageComparison | null,
  open: boolean,
  onlyChanges: boolean,
): FindModel | null {
  const [diffs, setDiffs] = useState<{ of: readonly PagePair[]; map: Map<string, PairDiff> } | null>(null);
  const pairs = model?.visiblePages ?? null;
  // The input is made anew on every render; its key says when it changed.
  const input = useRef(model?.input ?? null);
  useEffect(() => {
    input.current = model?.input ?? null;
  });
  const inputKey = model?.input.key ?? null;
  useEffect(() => {
    const now = input.current;
    if (!open || !pairs || !now || now.key !== inputKey) return;
    let live = true;
    const wanted = pairs.filter((p) => !p.missingText);
    Promise.all(wanted.map((p) => ws.pageDiff(now, p))).then(
      (got) => live && setDiffs({ of: pairs, map: new Map(wanted.map((p, i) => [p.key, got[i]])) }),
      () => undefined, // the shown pair's own answer reports the failure
    );
    return () => {
      live = false;
    };
  }, [ws, pairs, inputKey, open]);
  const ready = diffs && diffs.of === pairs ? diffs.map : null;
  const select = model?.select;
  const selectedKey = model?.selected?.key;
  return useMemo(() => {
    if (!open || !pairs || !ready || !select) return null;
    const items = pageFindItems(pairs, ready, onlyChanges);
    return itemsFindModel(items, (index: number) => {
      const item = items[index];
      if (item && item.pair !== selectedKey) select(item.pair);
    });
  }, [open, pairs, ready, onlyChanges, select, selectedKey]);
}
