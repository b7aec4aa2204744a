import { describe, expect, it } from 'vitest';
import { missingTextBody, missingTextNote, pageTextSource } from './textSource';
import type { PageRecord } from './types';

describe('page text sources', () => {
  it.each<[string, PageRecord, string]>([
    ['native text', { lines: ['a'] }, '原生文字层'],
    ['a blank page', { lines: [] }, '空白页'],
    ['a scanned page', { lines: ['a'], ocr: 'recognized' }, '本机 OCR'],
    [
      'native text with a recognised picture',
      { lines: ['a', 'b'], ocr: 'recognized', bodyTitle: 'b' },
      '原生文字层 + 本机 OCR',
    ],
    ['a failed page keeping native lines', { lines: ['a'], ocr: 'failed' }, '原生文字层 + 本机 OCR（失败）'],
    ['a page found empty', { lines: [], ocr: 'empty' }, '本机 OCR（未识别到文字）'],
    ['a failed page without lines', { lines: [], ocr: 'failed' }, '本机 OCR（失败）'],
  ])('labels %s', (_, page, label) => {
    expect(pageTextSource(page)).toBe(label);
  });

  it.each<[string, PageRecord, string, string]>([
    ['a scan whose recognition failed', { lines: [], ocr: 'failed' }, '此页 OCR 识别失败', ''],
    ['a partly recognised page', { lines: ['x', 'y'], ocr: 'empty' }, '扫描区域未识别到正文', 'x\ny'],
    ['a page without text or recognition', { lines: [] }, '', '此页无可提取文字'],
  ])('notes %s', (_, page, note, body) => {
    expect(missingTextNote(page)).toBe(note);
    expect(missingTextBody(page)).toBe(body);
  });
});
