import { describe, expect, it } from 'vitest';
import type { ChangeBlock } from '../workspace/engineTypes';
import {
  emptyPagesText,
  judgedPages,
  lineChangeLabel,
  pageReviewHead,
  type ReviewedPages,
  type ReviewedPair,
} from './pageReview';

const pair = (key: string, fields: Partial<ReviewedPair> = {}): ReviewedPair => ({
  key,
  location: '第 1 页 → 第 1 页',
  status: '正文相同',
  title: 't',
  changed: false,
  missingText: false,
  ...fields,
});

const record = (pages: ReviewedPair[], visualPending = 0): ReviewedPages => ({
  pages,
  changes: pages.filter((p) => p.changed || p.missingText || p.visual === 'failed'),
  visualPending,
});

describe('page review header', () => {
  it.each([
    [
      'changed pages only: plain title and count, no notes',
      record([pair('a', { changed: true }), pair('b'), pair('c', { changed: true })]),
      { title: '页面改动', count: '2 页', notes: [] },
    ],
    [
      'a page without text makes it a review, with its note',
      record([pair('a', { changed: true }), pair('b', { missingText: true })]),
      {
        title: '页面审阅',
        count: '1 页改动',
        notes: [{ text: '1 组对照页缺少文字，需核对原件', status: false }],
      },
    ],
    [
      'pending checks are a status line; failed checks make it a review',
      record(
        [pair('a', { visual: 'pending' }), pair('b', { visual: 'pending' }), pair('c', { visual: 'failed' })],
        2,
      ),
      {
        title: '页面审阅',
        count: '0 页改动',
        notes: [
          { text: '还有 2 组页面正在核对外观，完成后可导出报告', status: true },
          { text: '1 组页面未能核对外观，请查看原件', status: false },
        ],
      },
    ],
  ])('%s', (_why, input, head) => {
    expect(pageReviewHead(input)).toEqual(head);
  });
});

describe('empty page list', () => {
  it.each([
    ['no visual check ran', record([pair('a')]), '各页正文和顺序相同'],
    [
      'the visual check ran and found nothing',
      record([pair('a', { visual: { changedPixels: 0 } })]),
      '各页正文、外观和顺序相同',
    ],
    ['checks still running say nothing yet', record([pair('a', { visual: 'pending' })], 1), null],
    ['listed pairs say nothing', record([pair('a', { changed: true })]), null],
  ])('%s', (_why, input, text) => {
    expect(emptyPagesText(input)).toBe(text);
  });
});

it('counts one judgement per listed pair', () => {
  const changes = [pair('a'), pair('b'), pair('c'), pair('d')];
  expect(judgedPages(changes, { a: 'ok', c: 'doubt', other: 'ok' })).toEqual({ total: 4, ok: 1, doubt: 1 });
});

describe('line change buttons', () => {
  const block = (fields: Partial<ChangeBlock>): ChangeBlock => ({
    index: 0,
    kind: 'm',
    sig: 's',
    rows: [0],
    leftText: '',
    rightText: '',
    changeTag: 'edit',
    lineLabel: '第 3 行',
    ...fields,
  });
  it.each([
    ['the added snippet first', block({ addedSnippet: '乙', removedSnippet: '甲' }), '第 3 行 · 乙'],
    [
      'else the removed one',
      block({ kind: 'd', lineLabel: '原第 2 行', removedSnippet: '甲' }),
      '原第 2 行 · 甲',
    ],
    ['an empty added snippet gives way', block({ addedSnippet: '', removedSnippet: '甲' }), '第 3 行 · 甲'],
  ])('%s', (_why, change, label) => {
    expect(lineChangeLabel(change)).toBe(label);
  });
});
