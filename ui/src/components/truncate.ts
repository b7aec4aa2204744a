// Middle truncation of file labels by graphemes: for a kept count k the label is the first
// k − ceil(0.55·k) graphemes, "…", and the last ceil(0.55·k). Names differ most often at
// their end (versions, dates, extensions), so the end keeps slightly more.
const END_SHARE = 0.55;

export function graphemes(text: string): string[] {
  const segmenter = new Intl.Segmenter(undefined, { granularity: 'grapheme' });
  return Array.from(segmenter.segment(text), (part) => part.segment);
}

export function middleLabel(parts: readonly string[], kept: number): string {
  const tail = Math.ceil(END_SHARE * kept);
  return `${parts.slice(0, kept - tail).join('')}…${tail > 0 ? parts.slice(parts.length - tail).join('') : ''}`;
}

// The whole text when it fits, else the middle-truncated label with the most graphemes that
// fits (binary search: a label keeping fewer graphemes is never wider).
export function fitMiddle(text: string, fits: (label: string) => boolean): string {
  if (fits(text)) return text;
  const parts = graphemes(text);
  let low = 0;
  let high = parts.length - 1;
  while (low < high) {
    const mid = Math.ceil((low + high) / 2);
    if (fits(middleLabel(parts, mid))) low = mid;
    else high = mid - 1;
  }
  return middleLabel(parts, low);
}
