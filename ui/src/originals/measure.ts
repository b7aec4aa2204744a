// Fitting a drawn document to its frame and measuring the boxes of changed lines. The drawing
// is scaled down (never up) so that the first page fits the frame's width less 4 px, and the
// frame is made as tall as the drawing plus 1 px, so that only the pane around it scrolls.
import { paragraphRect, type DrawnParagraph } from './drawnParagraphs';
import type { ParagraphPart } from './paragraphMap';

// Room left beside the first page, so its shadow and a rounding pixel never add a scrollbar.
const FIT_MARGIN_PX = 4;

// A box as fractions of the frame's width and height.
export interface MarkBox {
  line: number;
  left: number;
  right: number;
  top: number;
  bottom: number;
  fragments?: Omit<MarkBox, 'line' | 'fragments'>[];
}

export function fitScale(frameWidth: number, firstPageWidth: number): number {
  if (firstPageWidth <= 0 || frameWidth <= 0) return 1;
  return Math.min(1, (frameWidth - FIT_MARGIN_PX) / firstPageWidth);
}

// Scales the drawing, centres it and returns the frame height it needs.
export function fitDrawing(doc: Document, frameWidth: number): number {
  const wrapper = doc.querySelector<HTMLElement>('.docx-wrapper');
  if (!wrapper) return Math.ceil(doc.body.scrollHeight) + 1;
  const firstPage = wrapper.querySelector<HTMLElement>('section.docx');
  const scale = fitScale(frameWidth, firstPage?.offsetWidth ?? 0);
  wrapper.style.transform = `scale(${scale})`;
  const naturalWidth = wrapper.offsetWidth;
  wrapper.style.marginLeft = `${Math.max(0, (frameWidth - naturalWidth * scale) / 2)}px`;
  return Math.ceil(wrapper.getBoundingClientRect().bottom) + 1;
}

// Vertical extent of one part: its text, or for an empty part the break that ends it, else
// the one before it.
function partExtent(paragraph: DrawnParagraph, part: number): { top: number; bottom: number } | null {
  const { nodes, endBreak } = paragraph.parts[part];
  const doc = paragraph.elements[0].ownerDocument;
  const withText = nodes.filter((n) => n.data.length > 0);
  if (withText.length > 0) {
    const range = doc.createRange();
    range.setStart(withText[0], 0);
    const last = withText[withText.length - 1];
    range.setEnd(last, last.data.length);
    const rect = range.getBoundingClientRect();
    return { top: rect.top, bottom: rect.bottom };
  }
  const br = endBreak ?? (part > 0 ? paragraph.parts[part - 1].endBreak : null);
  if (!br) return null;
  const rect = br.getBoundingClientRect();
  return { top: rect.top, bottom: rect.bottom };
}

// The box of a drawn line: across the whole paragraph; vertically the paragraph, or its part
// when the paragraph has several. Null when it has no height.
export function lineBox(
  line: number,
  where: ParagraphPart,
  paragraphs: readonly DrawnParagraph[],
  frameWidth: number,
  frameHeight: number,
): MarkBox | null {
  const paragraph = paragraphs[where.paragraph];
  if (!paragraph || frameWidth <= 0 || frameHeight <= 0) return null;
  const rect = paragraphRect(paragraph);
  const extent = paragraph.parts.length > 1 ? partExtent(paragraph, where.part) : rect;
  if (!extent || extent.bottom - extent.top <= 0) return null;
  return {
    line,
    left: rect.left / frameWidth,
    right: rect.right / frameWidth,
    top: extent.top / frameHeight,
    bottom: extent.bottom / frameHeight,
  };
}
