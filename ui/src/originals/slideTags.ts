// Tagging and measuring a drawn slide (an SVG whose text is laid out as <text> elements). Each
// text element is matched to the slide line it shows, with white space removed on both sides:
// the lines are joined into one string and searched from a running position, so repeated words
// land on the right line and text the slide's lines do not have (slide numbers, layout text)
// stays untagged without moving the search on. Tagged elements of changed lines get a stroke
// in the side's colour painted behind their glyphs; every tagged element is then measured, in an
// invisible copy of the drawing at its view box's size, into a line box.
import type { MarkBox } from './measure';

export const LINE_ATTRIBUTE = 'data-quillo-line';

// The band behind a changed line's glyphs: the side's colour, translucent, in a wide round stroke.
export const MARK_STROKE_OPACITY = 0.24;
export const MARK_STROKE_WIDTH = 4;

const SVG_NS = 'http://www.w3.org/2000/svg';

// What the measuring copy keeps: structure and text, and whatever places or sizes glyphs.
const MEASURED_ELEMENTS = new Set(['svg', 'g', 'text', 'tspan']);
const MEASURED_ATTRIBUTES = [
  'transform',
  'x',
  'y',
  'dx',
  'dy',
  'rotate',
  'font-size',
  'font-family',
  'font-weight',
  'font-style',
  'text-anchor',
  'textLength',
  'dominant-baseline',
  'letter-spacing',
  LINE_ATTRIBUTE,
];

const withoutSpace = (text: string) => text.replace(/\s+/g, '');

// For each element text, in document order, the index of the line it belongs to, or null.
export function lineOfElements(elementTexts: readonly string[], lines: readonly string[]): (number | null)[] {
  let joined = '';
  const ends: number[] = [];
  for (const line of lines) {
    joined += withoutSpace(line);
    ends.push(joined.length);
  }
  let from = 0;
  return elementTexts.map((text) => {
    const needle = withoutSpace(text);
    if (needle === '') return null;
    const at = joined.indexOf(needle, from);
    if (at < 0) return null;
    from = at + needle.length;
    // The line in which the match begins: the first whose end lies past it (empty lines end
    // where they begin and hold nothing).
    let lo = 0;
    let hi = ends.length - 1;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (ends[mid] > at) hi = mid;
      else lo = mid + 1;
    }
    return lo;
  });
}

// The stroke attributes of a changed line's text in `colour` (a CSS colour the SVG can hold).
export function markStroke(colour: string): Record<string, string> {
  return {
    stroke: colour,
    'stroke-opacity': String(MARK_STROKE_OPACITY),
    'stroke-width': String(MARK_STROKE_WIDTH),
    'stroke-linejoin': 'round',
    'paint-order': 'stroke fill',
  };
}

// The view box's size; null without one or when either side is not above 0.
export function viewBoxSize(viewBox: string | null): { width: number; height: number } | null {
  if (!viewBox) return null;
  const parts = viewBox
    .trim()
    .split(/[\s,]+/)
    .map(Number);
  if (parts.length !== 4 || parts.some((n) => !Number.isFinite(n))) return null;
  const [, , width, height] = parts;
  return width > 0 && height > 0 ? { width, height } : null;
}

interface Rect {
  left: number;
  top: number;
  right: number;
  bottom: number;
  width: number;
  height: number;
}

// A tagged element's rendered box as fractions of the drawing's.
export function boxWithin(line: number, element: Rect, drawing: Rect): MarkBox | null {
  if (drawing.width <= 0 || drawing.height <= 0) return null;
  return {
    line,
    left: (element.left - drawing.left) / drawing.width,
    right: (element.right - drawing.left) / drawing.width,
    top: (element.top - drawing.top) / drawing.height,
    bottom: (element.bottom - drawing.top) / drawing.height,
  };
}

// Tags the drawing in place: the line of every text element found, and the stroke on those of
// changed lines.
export function tagSlideSvg(
  svg: Element,
  lines: readonly string[],
  changed: ReadonlySet<number>,
  colour: string,
): void {
  const texts = Array.from(svg.getElementsByTagNameNS(SVG_NS, 'text'));
  const owners = lineOfElements(
    texts.map((t) => t.textContent ?? ''),
    lines,
  );
  texts.forEach((text, i) => {
    const line = owners[i];
    if (line === null) return;
    text.setAttribute(LINE_ATTRIBUTE, String(line));
    if (!changed.has(line)) return;
    for (const [name, value] of Object.entries(markStroke(colour))) text.setAttribute(name, value);
  });
}

// The copy of `source` kept for measuring, or null for what it leaves out.
function measuredCopy(source: Element, doc: Document): Element | null {
  if (source.namespaceURI !== SVG_NS || !MEASURED_ELEMENTS.has(source.localName)) return null;
  if (source.localName === 'text' && !source.hasAttribute(LINE_ATTRIBUTE)) return null;
  const copy = doc.createElementNS(SVG_NS, source.localName);
  for (const name of MEASURED_ATTRIBUTES) {
    const value = source.getAttribute(name);
    if (value !== null) copy.setAttribute(name, value);
  }
  if (source.localName === 'svg' && source.hasAttribute('viewBox')) {
    copy.setAttribute('viewBox', source.getAttribute('viewBox') ?? '');
  }
  for (const child of Array.from(source.childNodes)) {
    if (child.nodeType === 3 && (source.localName === 'text' || source.localName === 'tspan')) {
      copy.appendChild(doc.createTextNode(child.textContent ?? ''));
    } else if (child.nodeType === 1) {
      const kept = measuredCopy(child as Element, doc);
      if (kept) copy.appendChild(kept);
    }
  }
  return copy;
}

// The line boxes of the tagged drawing: laid out invisibly in `host`'s document at the view
// box's size, measured, and removed again.
export function measureLineBoxes(svg: Element, host: HTMLElement): MarkBox[] {
  const size = viewBoxSize(svg.getAttribute('viewBox'));
  if (!size) return [];
  const doc = host.ownerDocument;
  const copy = measuredCopy(svg, doc);
  if (!copy) return [];
  copy.setAttribute('width', String(size.width));
  copy.setAttribute('height', String(size.height));
  copy.setAttribute('aria-hidden', 'true');
  copy.setAttribute('style', 'position:absolute;left:-100000px;top:0;visibility:hidden;pointer-events:none');
  host.appendChild(copy);
  try {
    const drawing = copy.getBoundingClientRect();
    const boxes: MarkBox[] = [];
    for (const text of Array.from(copy.querySelectorAll(`text[${LINE_ATTRIBUTE}]`))) {
      const box = boxWithin(Number(text.getAttribute(LINE_ATTRIBUTE)), text.getBoundingClientRect(), drawing);
      if (box) boxes.push(box);
    }
    return boxes;
  } finally {
    copy.remove();
  }
}
