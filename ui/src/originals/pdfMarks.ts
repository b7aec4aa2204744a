// Mark boxes of a PDF page's changed lines, from the page's layout: a modified line with equal
// text in it is marked on its changed parts only (fragments cut from the pieces it was drawn
// with), any other changed line over its whole box. Offsets are UTF-16 positions in the line's
// text, as the reader gives them.
import type { LayoutLine, LayoutRun } from '../pages/types';
import type { Segment } from '../workspace/engineTypes';
import type { MarkBox } from './measure';

// The drawn width of `text` in `font` (any fixed size); how the page measures is left to it.
export type MeasureText = (text: string, font: string | undefined) => number;

type Box = Omit<MarkBox, 'line' | 'fragments'>;

const bounded = (b: {
  left: number | null;
  top: number | null;
  right: number | null;
  bottom: number | null;
}) => [b.left, b.top, b.right, b.bottom].every((v) => typeof v === 'number' && Number.isFinite(v));

// The share of a piece's advance up to `offset` within its text.
function advanceShare(run: LayoutRun, offset: number, measure: MeasureText): number {
  if (offset <= 0) return 0;
  if (offset >= run.text.length) return 1;
  const whole = measure(run.text, run.font);
  const share = whole > 0 ? measure(run.text.slice(0, offset), run.font) / whole : offset / run.text.length;
  return Math.min(1, share);
}

function fragment(run: LayoutRun, a0: number, a1: number): Box {
  const { dx, dy } = run;
  return {
    left: run.left - Math.min(0, dx) + Math.min(a0 * dx, a1 * dx),
    right: run.right - Math.max(0, dx) + Math.max(a0 * dx, a1 * dx),
    top: run.top - Math.min(0, dy) + Math.min(a0 * dy, a1 * dy),
    bottom: run.bottom - Math.max(0, dy) + Math.max(a0 * dy, a1 * dy),
  };
}

export function lineFragments(line: LayoutLine, segments: readonly Segment[], measure: MeasureText): Box[] {
  const runs = (line.runs ?? []).filter(bounded);
  if (runs.length === 0 || !segments.some((s) => s.type === 'e')) return [];
  const out: Box[] = [];
  let offset = 0;
  for (const segment of segments) {
    const start = offset;
    const end = offset + segment.text.length;
    offset = end;
    if (segment.type === 'e') continue;
    for (const run of runs) {
      const s = Math.max(start, run.start) - run.start;
      const e = Math.min(end, run.start + run.text.length) - run.start;
      if (e <= s) continue;
      out.push(fragment(run, advanceShare(run, s, measure), advanceShare(run, e, measure)));
    }
  }
  return out;
}

// One box per changed line that has one on the page; `segments` holds the modified lines'.
export function pdfMarkBoxes(
  layout: readonly LayoutLine[],
  changed: ReadonlyMap<number, number>,
  segments: ReadonlyMap<number, readonly Segment[]>,
  measure: MeasureText,
): MarkBox[] {
  const boxes: MarkBox[] = [];
  for (const line of changed.keys()) {
    const drawn = layout[line];
    if (!drawn || !bounded(drawn)) continue;
    const box: MarkBox = { line, left: drawn.left, top: drawn.top, right: drawn.right, bottom: drawn.bottom };
    const segs = segments.get(line);
    const fragments = segs ? lineFragments(drawn, segs, measure) : [];
    // Fragments are drawn inside the line's box: grow it to hold any that stick out.
    if (fragments.length > 0) {
      box.fragments = fragments;
      for (const f of fragments) {
        box.left = Math.min(box.left, f.left);
        box.top = Math.min(box.top, f.top);
        box.right = Math.max(box.right, f.right);
        box.bottom = Math.max(box.bottom, f.bottom);
      }
    }
    boxes.push(box);
  }
  return boxes.sort((a, b) => a.line - b.line);
}

// The context line's box as the overlay's scroll anchor.
export function layoutLineBox(layout: readonly LayoutLine[], line: number | null) {
  const drawn = line === null ? undefined : layout[line];
  return drawn && bounded(drawn) ? { left: drawn.left, top: drawn.top, bottom: drawn.bottom } : null;
}
