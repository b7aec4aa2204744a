// Literal, case-insensitive matching for find in differences. Text is folded code point by
// code point (lower case), keeping where each folded unit came from, so that hits map back to
// offsets in the original text even where folding changes a character's length.

export interface Hit {
  item: number;
  start: number;
  end: number;
}

function fold(text: string): { folded: string; origin: number[] } {
  let folded = '';
  const origin: number[] = [];
  let offset = 0;
  for (const ch of text) {
    const lower = ch.toLowerCase();
    folded += lower;
    for (let i = 0; i < lower.length; i += 1) origin.push(offset);
    offset += ch.length;
  }
  origin.push(offset);
  return { folded, origin };
}

// Every occurrence of `query` in every item, in item order and then text order. Occurrences
// do not overlap; an empty query finds nothing.
export function findHits(items: readonly string[], query: string): Hit[] {
  if (query === '') return [];
  const needle = fold(query).folded;
  const hits: Hit[] = [];
  items.forEach((text, item) => {
    const { folded, origin } = fold(text);
    let from = 0;
    for (;;) {
      const at = folded.indexOf(needle, from);
      if (at < 0) break;
      const end = at + needle.length;
      hits.push({ item, start: origin[at], end: origin[end] ?? text.length });
      from = end;
    }
  });
  return hits;
}

export function findPosition(index: number, count: number): string {
  return `${count === 0 ? 0 : index + 1} / ${count}`;
}

// Steps wrap around at both ends.
export function stepHit(index: number, count: number, delta: 1 | -1): number {
  if (count === 0) return 0;
  return (index + delta + count) % count;
}
