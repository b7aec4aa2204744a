// The page comparison and the page commands as the views call them: compare_pages over the
// page lists of two versions, a PDF page drawn by the core, and one PDF page read again.
import { invoke, invokeWithCode } from '../bridge';
import type { Version } from '../intake/types';
import type { LayoutLine, PageComparisonRecord, PageRecord } from './types';

export interface PageOptions {
  ignoreSpace: boolean;
  ignoreCase: boolean;
}

export const isPaged = (family: string): family is 'pdf' | 'presentation' =>
  family === 'pdf' || family === 'presentation';

// The pages of a version: a PDF's page records or a deck's slides.
export function pagesOf(version: Version): PageRecord[] {
  if (version.family === 'pdf') return (version.pages as PageRecord[] | undefined) ?? [];
  if (version.family === 'presentation') return (version.slides as PageRecord[] | undefined) ?? [];
  return [];
}

export function layoutOf(version: Version, page: number): LayoutLine[] {
  return ((version.pdfLayout as LayoutLine[][] | undefined)?.[page] ?? []) as LayoutLine[];
}

// A version's side of compare_pages: its page list, or its id while the core holds its pages.
export const pagedSide = (v: Version) =>
  v.family === 'pdf'
    ? { id: v.id, family: v.family, pages: v.pages ?? [] }
    : { id: v.id, family: v.family, slides: v.slides ?? [] };
export const heldPagesSide = (v: Version) => ({ id: v.id, heldPages: true });

// Options are given only in the document body view; elsewhere pages compare exactly. With the
// visual check's results (by pair key) the pairs' statuses include the appearance. Rejects with
// the core's failure (message and code).
export function comparePageSides(
  left: unknown,
  right: unknown,
  options: PageOptions | null,
  visualResults?: Readonly<Record<string, unknown>>,
): Promise<PageComparisonRecord> {
  return invokeWithCode<PageComparisonRecord>('compare_pages', {
    left,
    right,
    ...(options ? { options } : {}),
    ...(visualResults ? { visualResults } : {}),
  });
}

// A page read again replaces the core's held page, so comparisons by id see what the UI shows.
export function replaceHeldPage(versionId: string, index: number, page: PageRecord): Promise<unknown> {
  return invokeWithCode('replace_held_page', { id: versionId, index, page });
}

export interface DrawnPage {
  path: string;
  width: number;
  height: number;
}

// A PDF page drawn `width` pixels wide by the core, served as a picture.
export function renderPdfPage(versionId: string, page: number, width: number): Promise<DrawnPage> {
  return invoke<DrawnPage>('render_pdf_page', { id: versionId, page, width });
}

// One PDF page read again, recognition included.
export function readPdfPage(
  versionId: string,
  page: number,
): Promise<{ page: PageRecord; layout: LayoutLine[] }> {
  return invoke('read_pdf_page', { id: versionId, page });
}
