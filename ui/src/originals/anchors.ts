// Scrolling two drawn Word documents together. Paragraphs that the comparison pairs (a row with
// a line on both sides, both lines drawn) are anchors; a pane's position between two anchors is
// carried to the same relative position between the matching anchors of the other pane, so a
// paragraph lands at the same height even when one side has inserted paragraphs above it.
import type { AlignRow } from '../workspace/engineTypes';
import type { ParagraphMap } from './paragraphMap';

export interface AnchorPair {
  left: number;
  right: number;
}

export function paragraphAnchors(
  rows: readonly AlignRow[],
  leftMap: ParagraphMap,
  rightMap: ParagraphMap,
): AnchorPair[] {
  const anchors: AnchorPair[] = [];
  for (const row of rows) {
    if (row.leftIdx === null || row.rightIdx === null) continue;
    const left = leftMap.get(row.leftIdx)?.paragraph;
    const right = rightMap.get(row.rightIdx)?.paragraph;
    if (left === undefined || right === undefined) continue;
    const previous = anchors[anchors.length - 1];
    // Several lines of one paragraph (or one paragraph matched twice) would give anchors of
    // no height; only the first of them counts.
    if (previous && (previous.left === left || previous.right === right)) continue;
    anchors.push({ left, right });
  }
  return anchors;
}

// Anchor positions in the two panes' scroll coordinates.
export interface AnchorSpan {
  from: number;
  to: number;
}

// The other pane's scroll position for `position` in the driving pane, or null when the driving
// pane is outside the anchors (then the caller scrolls proportionally). `spans` are ascending
// in `from`.
export function anchoredPosition(position: number, spans: readonly AnchorSpan[]): number | null {
  let upper = -1;
  for (let i = 0; i < spans.length && spans[i].from <= position; i++) upper = i;
  if (upper < 0 || upper === spans.length - 1) return null;
  const a = spans[upper];
  const b = spans[upper + 1];
  const gap = b.from - a.from;
  const ratio = gap > 0 ? (b.to - a.to) / gap : 1;
  return a.to + (position - a.from) * ratio;
}

// Same fraction of the other pane's scrollable range.
export function proportionalPosition(position: number, fromMax: number, toMax: number): number {
  if (fromMax <= 0) return 0;
  return (position / fromMax) * toMax;
}
