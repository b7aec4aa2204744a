// Inline marks inside a drawn paragraph part: the drawn text covered by the changed segments
// is wrapped in spans tagged `data-quillo-inline`; unwrapping puts the text back as it was.
import type { TextRange } from './inlineAlign';
import type { DrawnPart } from './drawnParagraphs';

export const INLINE_ATTRIBUTE = 'data-quillo-inline';

// Wraps the given ranges (offsets into the part's concatenated text). Returns the spans made.
export function wrapRanges(part: DrawnPart, ranges: readonly TextRange[]): HTMLElement[] {
  const spans: HTMLElement[] = [];
  // Work on a snapshot of where each node starts; splitting creates new nodes on the way.
  let base = 0;
  const nodes = part.nodes.map((node) => {
    const entry = { node, start: base };
    base += node.data.length;
    return entry;
  });
  for (const { node, start } of nodes) {
    const end = start + node.data.length;
    // Ranges overlapping this node, last first, so earlier offsets stay valid while splitting.
    const pieces = ranges
      .map((r) => ({ from: Math.max(r.start, start) - start, to: Math.min(r.end, end) - start }))
      .filter((p) => p.to > p.from)
      .reverse();
    for (const { from, to } of pieces) {
      const middle = from > 0 ? node.splitText(from) : node;
      if (to - from < middle.data.length) middle.splitText(to - from);
      const span = node.ownerDocument.createElement('span');
      span.setAttribute(INLINE_ATTRIBUTE, '');
      middle.replaceWith(span);
      span.appendChild(middle);
      spans.push(span);
    }
  }
  return spans;
}

// Removes every inline mark under `root` and joins the split text again.
export function unwrapAll(root: Element | Document): void {
  const parents = new Set<Node>();
  for (const span of root.querySelectorAll(`[${INLINE_ATTRIBUTE}]`)) {
    const parent = span.parentNode;
    if (!parent) continue;
    span.replaceWith(...Array.from(span.childNodes));
    parents.add(parent);
  }
  parents.forEach((parent) => parent.normalize());
}
