// The PDF redline's sections: one per page pair of the comparison before the visual check, in
// page-pair order. Each section's blocks come from the core (build_redline_blocks in page mode)
// over the pair's two pages as read, with the tagged PDF's heading and paragraph maps; a page
// present on one side only is a side of its own, so inserted and deleted pages read as wholly
// added or struck text.
import type { Redline } from '../workspace/engineTypes';

// A PDF page as the page pair carries it (the reader's page record).
export interface RedlinePage {
  lines?: string[];
  headings?: Record<string, number>;
  paragraphs?: Record<string, number>;
  ocr?: string;
}

// The fields of a page pair the redline reads.
export interface RedlinePair {
  key: string;
  location: string;
  before?: RedlinePage;
  after?: RedlinePage;
}

export const MISSING_TEXT_WARNING = '此页扫描区域缺少可比较的文字，请切换到原件对照核对或重跑 OCR';

// One side of a page's redline; null for the side the pair does not have.
export interface RedlineSide {
  lines: string[];
  headings: Record<string, number>;
  paragraphs: Record<string, number>;
  ocr?: string;
}

export function redlineSide(page: RedlinePage | undefined): RedlineSide | null {
  if (!page) return null;
  const side: RedlineSide = {
    lines: page.lines ?? [],
    headings: page.headings ?? {},
    paragraphs: page.paragraphs ?? {},
  };
  if (page.ocr !== undefined) side.ocr = page.ocr;
  return side;
}

// A section without comparable text shows the pages' own texts: each side that has any, as
// "原稿 · …" (left) or "修订稿 · …" (right) with its lines on separate lines.
export function availableTexts(redline: Pick<Redline, 'available'>): string[] {
  const labels = ['原稿', '修订稿'];
  return redline.available.flatMap((lines, side) =>
    lines.length > 0 && lines.some((line) => line !== '') ? [`${labels[side]} · ${lines.join('\n')}`] : [],
  );
}

// What a section marks as current: the current line change of the selected page pair, nothing
// in the others.
export function sectionActive(key: string, selectedKey: string | null, activeChange: number): number | null {
  return key === selectedKey ? activeChange : null;
}
