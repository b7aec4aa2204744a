// Where the changed segments of a line fall in the text as drawn. The drawn text may space
// differently (a tab drawn as an em space, doubled spaces, a trailing blank), so the two are
// aligned ignoring white space: every other character must match one to one, and a run of
// white space on one side is spread proportionally over the run at the same place on the other.
import type { Segment } from '../workspace/engineTypes';

// Half-open [start, end) offsets into the drawn text.
export interface TextRange {
  start: number;
  end: number;
}

const isSpace = (ch: string) => /\s/.test(ch);

function spaceRun(text: string, from: number): number {
  let end = from;
  while (end < text.length && isSpace(text[end])) end++;
  return end - from;
}

// Offset in `source` → offset in `drawn` (length source.length + 1), or null when the texts
// differ in anything but white space.
export function alignIgnoringSpace(source: string, drawn: string): number[] | null {
  const map = new Array<number>(source.length + 1);
  let i = 0;
  let j = 0;
  for (;;) {
    const runS = spaceRun(source, i);
    const runD = spaceRun(drawn, j);
    for (let k = 0; k < runS; k++) map[i + k] = j + Math.round((k * runD) / runS);
    i += runS;
    j += runD;
    if (i === source.length || j === drawn.length) {
      if (i !== source.length || j !== drawn.length) return null;
      map[i] = j;
      return map;
    }
    if (source[i] !== drawn[j]) return null;
    map[i++] = j++;
  }
}

// The drawn ranges of a line's changed segments; null when the line cannot be aligned (it then
// gets no inline mark). Empty ranges are left out.
export function changedRanges(segments: readonly Segment[], drawn: string): TextRange[] | null {
  const source = segments.map((s) => s.text).join('');
  const map = source === drawn ? null : alignIgnoringSpace(source, drawn);
  if (source !== drawn && !map) return null;
  const at = (offset: number) => (map ? map[offset] : offset);
  const ranges: TextRange[] = [];
  let offset = 0;
  for (const segment of segments) {
    const end = offset + segment.text.length;
    if (segment.type !== 'e') {
      const range = { start: at(offset), end: at(end) };
      if (range.end > range.start) ranges.push(range);
    }
    offset = end;
  }
  return ranges;
}
