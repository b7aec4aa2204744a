// Which drawn paragraph shows each line of a Word version. The reader's lines and the drawn
// document come from two converters, so texts are compared with white space collapsed, and the
// search only moves forward: a paragraph that matches nothing maps nothing and the lines stay
// free for the paragraphs after it.

export interface ParagraphPart {
  paragraph: number;
  part: number;
}

// Line index → where it is drawn. Lines without an entry simply get no mark.
export type ParagraphMap = ReadonlyMap<number, ParagraphPart>;

export function normaliseSpace(text: string): string {
  return text.replace(/\s+/g, ' ').trim();
}

// `paragraphs` holds, per drawn paragraph in document order, its text split at manual line
// breaks (one entry per part).
export function buildParagraphMap(
  lines: readonly string[],
  paragraphs: readonly (readonly string[])[],
): ParagraphMap {
  const normalised = lines.map(normaliseSpace);
  // Positions of each normalised text, ascending: the first candidate at or after the search
  // position is found without walking every line in between.
  const positions = new Map<string, number[]>();
  normalised.forEach((text, i) => {
    const list = positions.get(text);
    if (list) list.push(i);
    else positions.set(text, [i]);
  });
  const map = new Map<number, ParagraphPart>();
  let search = 0;
  paragraphs.forEach((rawParts, paragraph) => {
    const parts = rawParts.map(normaliseSpace);
    if (parts.length === 0) return;
    const candidates = positions.get(parts[0]);
    if (!candidates) return;
    for (let c = firstAtOrAfter(candidates, search); c < candidates.length; c++) {
      const start = candidates[c];
      if (start + parts.length > lines.length) break;
      if (!parts.every((part, k) => normalised[start + k] === part)) continue;
      parts.forEach((_, part) => map.set(start + part, { paragraph, part }));
      search = start + parts.length;
      return;
    }
  });
  return map;
}

function firstAtOrAfter(sorted: readonly number[], value: number): number {
  let low = 0;
  let high = sorted.length;
  while (low < high) {
    const mid = (low + high) >> 1;
    if (sorted[mid] < value) low = mid + 1;
    else high = mid;
  }
  return low;
}
