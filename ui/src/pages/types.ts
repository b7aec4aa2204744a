// The page comparison of two PDFs or two slide decks as the core answers it (compare_pages),
// field for field, and the page records of the two readers that the page views read.

// One page as read: a PDF page record or a slide record.
export interface PageRecord {
  lines: string[];
  bodyTitle?: string;
  imageKey?: string;
  creationId?: string;
  id?: number;
  ocr?: 'recognized' | 'empty' | 'failed';
  headings?: Record<string, number>;
  paragraphs?: Record<string, number>;
}

// A piece of a PDF layout line, with its box and advance as fractions of the page.
export interface LayoutRun {
  start: number;
  text: string;
  font?: string;
  left: number;
  top: number;
  right: number;
  bottom: number;
  dx: number;
  dy: number;
}

// One positioned line of a PDF page; a line of white space only has no finite box.
export interface LayoutLine {
  text: string;
  left: number;
  top: number;
  right: number;
  bottom: number;
  runs?: LayoutRun[];
}

export interface VisualStats {
  width: number;
  height: number;
  changedPixels: number;
  diffPercent: number;
}

export type PageKind = 'same' | 'modified' | 'added' | 'removed' | 'unreadable';

export interface PagePair {
  key: string;
  index: number;
  leftIndex: number | null;
  rightIndex: number | null;
  before?: PageRecord;
  after?: PageRecord;
  status: string;
  missingText: boolean;
  kind: PageKind;
  moved: boolean;
  changed: boolean;
  location: string;
  title: string;
  visual?: 'pending' | 'failed' | VisualStats;
  visualChange: boolean;
}

export interface PageComparisonRecord {
  options?: { ignoreSpace: boolean; ignoreCase: boolean } | null;
  textPages: PagePair[];
  pages: PagePair[];
  changes: PagePair[];
  visualPending: number;
}

// What the page view keeps of its own: the selected pair, the line change within it with a
// counter that asks the views to scroll to it again, and the "只看有改动页" switch.
export interface PageSelection {
  key: string | null;
  lineChange: number;
  nonce: number;
  onlyChanged: boolean;
}

export const INITIAL_PAGE_SELECTION: PageSelection = {
  key: null,
  lineChange: 0,
  nonce: 0,
  onlyChanged: false,
};
