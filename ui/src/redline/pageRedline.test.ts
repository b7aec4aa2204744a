import { describe, expect, it } from 'vitest';
import { availableTexts, redlineSide, sectionActive } from './pageRedline';

describe('page redline sides', () => {
  it.each([
    ['an absent page is no side at all', undefined, null],
    [
      'a tagged page keeps its heading and paragraph maps and its recognition state',
      { lines: ['标题', '正文'], headings: { '0': 1 }, paragraphs: { '0': 0, '1': 1 }, ocr: 'recognized' },
      { lines: ['标题', '正文'], headings: { '0': 1 }, paragraphs: { '0': 0, '1': 1 }, ocr: 'recognized' },
    ],
    [
      'an untagged page without lines reads as an empty side',
      {},
      { lines: [], headings: {}, paragraphs: {} },
    ],
  ])('%s', (_why, page, side) => {
    expect(redlineSide(page)).toEqual(side);
  });
});

describe('texts of a page without comparable text', () => {
  it.each([
    ['both sides named, lines kept apart', [['甲', '乙'], ['丙']], ['原稿 · 甲\n乙', '修订稿 · 丙']],
    ['a scanned side with nothing is left out', [[], ['丙']], ['修订稿 · 丙']],
    ['a side of blank lines only is left out', [[''], ['x']], ['修订稿 · x']],
    ['neither side has text', [[], []], []],
  ])('%s', (_why, available, texts) => {
    expect(availableTexts({ available })).toEqual(texts);
  });
});

it('only the selected page marks its current change', () => {
  expect(sectionActive('p1', 'p1', 2)).toBe(2);
  expect(sectionActive('p2', 'p1', 2)).toBeNull();
  expect(sectionActive('p1', null, 0)).toBeNull();
});
