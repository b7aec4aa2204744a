// The rules of judging: toggling a mark, finding the next unjudged change, and the shares the
// progress bar draws. Plain functions over marks and keys. Counting is the core's (count_marks):
// it alone knows which items of a report are judged at all.
import type { Mark, Marks } from './types';

// Setting the mark a key already has removes it; the other mark replaces it.
export function toggleMark(marks: Marks, key: string, mark: Mark): Marks {
  const next = { ...marks };
  if (marks[key] === mark) delete next[key];
  else next[key] = mark;
  return next;
}

// From the current change, the following changes in order, wrapping around and ending with the
// current one itself: the index of the first without a mark, or null when every one has one.
export function nextUnjudged(keys: readonly string[], current: number, marks: Marks): number | null {
  const count = keys.length;
  if (count === 0) return null;
  const from = current >= 0 && current < count ? current : count - 1;
  for (let step = 1; step <= count; step += 1) {
    const index = (from + step) % count;
    if (!marks[keys[index]]) return index;
  }
  return null;
}

// The core's count of a report's judgements (count_marks).
export interface Judged {
  total: number;
  ok: number;
  doubt: number;
}

// The widths of the progress bar's two segments as fractions of the bar.
export function progressShares(judged: Judged): { ok: number; doubt: number } {
  if (judged.total === 0) return { ok: 0, doubt: 0 };
  return { ok: judged.ok / judged.total, doubt: judged.doubt / judged.total };
}
