// The body paragraphs of a drawn Word document, each cut at its manual line breaks into parts:
// the text nodes of every part (for inline marks) and the breaks around it (for measuring).
// Headers, footers and notes sit outside the page's article and are not body text. A paragraph
// that a page break splits over two pages is drawn as two elements; they count as one.

// The class naming a drawn paragraph's number in the document body (set when drawing).
export const PARAGRAPH_CLASS = 'quillo-p';

export interface DrawnPart {
  nodes: Text[];
  // The line break that ends this part, if any.
  endBreak: Element | null;
}

export interface DrawnParagraph {
  // One element, or the pieces of a paragraph split over pages, in order.
  elements: Element[];
  parts: DrawnPart[];
}

const numberOf = (element: Element) =>
  Array.from(element.classList).find(
    (c) => c.startsWith(PARAGRAPH_CLASS) && /^\d+$/.test(c.slice(PARAGRAPH_CLASS.length)),
  );

export function drawnParagraphs(doc: Document): DrawnParagraph[] {
  const paragraphs: { key: string | undefined; elements: Element[] }[] = [];
  for (const element of doc.querySelectorAll('section.docx > article p')) {
    const key = numberOf(element);
    const last = paragraphs[paragraphs.length - 1];
    if (key !== undefined && last?.key === key) last.elements.push(element);
    else paragraphs.push({ key, elements: [element] });
  }
  return paragraphs.map(({ elements }) => ({ elements, parts: partsOf(elements) }));
}

function partsOf(elements: Element[]): DrawnPart[] {
  // NodeFilter values, numerically: the frame's realm has its own NodeFilter object.
  const SHOW_ELEMENT = 0x1;
  const SHOW_TEXT = 0x4;
  const parts: DrawnPart[] = [{ nodes: [], endBreak: null }];
  for (const element of elements) {
    const walker = element.ownerDocument.createTreeWalker(element, SHOW_ELEMENT | SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      if (node.nodeType === 3) parts[parts.length - 1].nodes.push(node as Text);
      else if ((node as Element).localName === 'br') {
        parts[parts.length - 1].endBreak = node as Element;
        parts.push({ nodes: [], endBreak: null });
      }
    }
  }
  return parts;
}

// The paragraph's box: the union of its pieces.
export function paragraphRect(paragraph: DrawnParagraph): {
  left: number;
  right: number;
  top: number;
  bottom: number;
} {
  const rects = paragraph.elements.map((e) => e.getBoundingClientRect());
  return {
    left: Math.min(...rects.map((r) => r.left)),
    right: Math.max(...rects.map((r) => r.right)),
    top: Math.min(...rects.map((r) => r.top)),
    bottom: Math.max(...rects.map((r) => r.bottom)),
  };
}

export const partText = (part: DrawnPart): string => part.nodes.map((n) => n.data).join('');
