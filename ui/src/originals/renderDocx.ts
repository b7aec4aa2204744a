// Draws a .docx into a frame's document with page layout: pages of the document's own size and
// margins, Word's last-rendered page breaks honoured, no comments and no embedded
// alternative-format chunks, pictures as inline data, symbol-font bullets and characters as the
// Unicode characters they stand for. Nodes are created in the frame's own document, so nothing
// the drawing loads is ever loaded under this window's rules. Links are made inert afterwards.
import { parseAsync, renderDocument, type HElement } from 'docx-preview';
import { PARAGRAPH_CLASS } from './drawnParagraphs';
import { replaceSymbolCharacters, type SymbolModel } from './symbolFonts';

const OPTIONS = {
  className: 'docx',
  inWrapper: true,
  breakPages: true,
  ignoreLastRenderedPageBreak: false,
  renderComments: false,
  renderAltChunks: false,
  renderChanges: false,
  useBase64URL: true,
  experimental: false,
};

// The element factory the renderer calls, bound to the frame's document.
function factory(doc: Document): (elem: HElement | Node | string) => Node {
  const h = (elem: HElement | Node | string): Node => {
    if (typeof elem === 'string') return doc.createTextNode(elem);
    if (elem instanceof Node || (elem as { nodeType?: number }).nodeType) return elem as Node;
    const { ns, tagName, className, style, children, ...props } = elem;
    if (tagName === '#fragment') {
      const fragment = doc.createDocumentFragment();
      children?.forEach((c) => fragment.appendChild(h(c)));
      return fragment;
    }
    if (tagName === '#comment') return doc.createComment(children ? String(children[0]) : '');
    const element = ns ? doc.createElementNS(ns, tagName) : doc.createElement(tagName);
    if (className) element.setAttribute('class', className);
    if (typeof style === 'string') element.setAttribute('style', style);
    else if (style) Object.assign((element as HTMLElement).style, style);
    for (const [key, value] of Object.entries(props))
      if (value !== undefined) (element as unknown as Record<string, unknown>)[key] = value;
    children?.forEach((c) => element.appendChild(h(c)));
    return element;
  };
  return h;
}

// Word paragraphs carry a class with their number in the body, so that the pieces the renderer
// makes of a paragraph split at a page break are known as one paragraph again.
interface ParsedElement {
  type?: string;
  className?: string;
  children?: ParsedElement[];
}

function numberParagraphs(body: ParsedElement | undefined): void {
  let next = 0;
  const walk = (element: ParsedElement) => {
    if (element.type === 'paragraph')
      element.className = [element.className, `${PARAGRAPH_CLASS}${next++}`].filter(Boolean).join(' ');
    element.children?.forEach(walk);
  };
  if (body) walk(body);
}

// Renders into the frame's body (styles into its head). Resolves once pictures are decoded and
// fonts are ready, so the first measurement sees the final layout.
export async function renderDocx(bytes: Uint8Array, doc: Document): Promise<void> {
  const parsed = await parseAsync(bytes, OPTIONS);
  numberParagraphs(parsed.documentPart?.body);
  replaceSymbolCharacters(parsed as unknown as SymbolModel);
  const nodes = await renderDocument(parsed, { ...OPTIONS, h: factory(doc) });
  for (const node of nodes) {
    if (node.nodeName === 'STYLE') doc.head.appendChild(node);
    else doc.body.appendChild(node);
  }
  makeLinksInert(doc);
  await Promise.all(
    Array.from(doc.images, (img) => img.decode().catch(() => undefined)).concat(
      doc.fonts.ready.then(() => undefined),
    ),
  );
}

export function makeLinksInert(doc: Document): void {
  for (const link of doc.querySelectorAll('a, area')) {
    link.removeAttribute('href');
    link.removeAttribute('target');
  }
}
