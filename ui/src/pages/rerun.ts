// Re-reading one PDF page for a better recognition: what the new record means for the version.
// A failed or empty result never replaces a page that had text; a good one replaces the page
// record and its layout in a copy of the version.
import type { Version } from '../intake/types';
import type { LayoutLine, PageRecord } from './types';

export const RERUN_FAILED = '本机 OCR 重试失败，已保留原识别结果';
export const RERUN_EMPTY = '重跑未识别到文字，已保留原识别结果';
export const rerunDone = (page: number) => `第 ${page + 1} 页已重新识别`;

export type RerunOutcome = { kept: string } | { version: Version; toast: string };

export function applyRerun(
  version: Version,
  page: number,
  result: { page: PageRecord; layout: LayoutLine[] },
): RerunOutcome {
  const old = (version.pages as PageRecord[] | undefined)?.[page];
  if (result.page.ocr === 'failed') return { kept: RERUN_FAILED };
  if (result.page.ocr === 'empty' && old?.ocr === 'recognized') return { kept: RERUN_EMPTY };
  const pages = [...((version.pages as PageRecord[] | undefined) ?? [])];
  const layout = [...((version.pdfLayout as LayoutLine[][] | undefined) ?? [])];
  pages[page] = result.page;
  layout[page] = result.layout;
  return { version: { ...version, pages, pdfLayout: layout }, toast: rerunDone(page) };
}

// Offered for a page with a recognition state in a version whose file the core still has.
export function canRerun(version: Version | undefined, page: PageRecord | undefined): boolean {
  return Boolean(version && version.family === 'pdf' && page?.ocr);
}

export const rerunKey = (versionId: string, page: number) => `${versionId}#${page}`;
