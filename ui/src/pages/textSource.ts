// Where a PDF page's text came from, as the sources bar of the page view names it, and the
// notes shown over a page whose text could not be compared.
import type { PageRecord } from './types';

export function pageTextSource(page: PageRecord): string {
  const hasLines = page.lines.length > 0;
  if (!page.ocr) return hasLines ? '原生文字层' : '空白页';
  const mixed = page.bodyTitle !== undefined || (page.ocr !== 'recognized' && hasLines);
  const prefix = mixed ? '原生文字层 + 本机 OCR' : '本机 OCR';
  if (page.ocr === 'failed') return `${prefix}（失败）`;
  if (page.ocr === 'empty') return `${prefix}（未识别到文字）`;
  return prefix;
}

// The note over one page of a pair lacking text: "扫描区域" when the page has some lines, else
// "此页", followed by what recognition said; empty when recognition has nothing to say.
export function missingTextNote(page: PageRecord): string {
  const suffix = page.ocr === 'failed' ? ' OCR 识别失败' : page.ocr === 'empty' ? '未识别到正文' : '';
  if (!suffix) return '';
  return (page.lines.length > 0 ? '扫描区域' : '此页') + suffix;
}

// The page's text as shown beside the note; with neither text nor note, "此页无可提取文字".
export function missingTextBody(page: PageRecord): string {
  const text = page.lines.join('\n');
  if (!text && !missingTextNote(page)) return '此页无可提取文字';
  return text;
}
