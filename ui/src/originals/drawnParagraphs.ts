// The body paragraphs of a drawn Word document, each cut at its manual line breaks into parts:
// the text nodes of every part (for inline marks) and the breaks around it (for measuring).
// Headers, footers and notes sit outside the page's article and are not body text.

export interface DrawnPart {
  nodes: Text[];
  // The line break that ends this part, if any.
  endBreak: Element | null;
}

export interface DrawnParagraph {
  element: Element;
  parts: DrawnPart[];
}

export function drawnParagraphs(doc: Document): DrawnParagraph[] {
  return Array.from(doc.querySelectorAll('section.docx > article p'), (element) => ({
    element,
    parts: partsOf(element),
  }));
}

function partsOf(paragraph: Element): DrawnPart[] {
  const doc = paragraph.ownerDocument;
  // NodeFilter values, numerically: the frame's realm has its own NodeFilter object.
  const SHOW_ELEMENT = 0x1;
  const SHOW_TEXT = 0x4;
  const walker = doc.createTreeWalker(paragraph, SHOW_ELEMENT | SHOW_TEXT);
  const parts: DrawnPart[] = [{ nodes: [], endBreak: null }];
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (node.nodeType === 3) parts[parts.length - 1].nodes.push(node as Text);
    else if ((node as Element).localName === 'br') {
      parts[parts.length - 1].endBreak = node as Element;
      parts.push({ nodes: [], endBreak: null });
    }
  }
  return parts;
}

export const partText = (part: DrawnPart): string => part.nodes.map((n) => n.data).join('');
