import { describe, expect, it } from 'vitest';
import type { PagePair } from '../pages/types';
import type { PairDiff } from './engineTypes';
import { pageFindItems } from './usePageFind';

const pair = (key: string, fields: Partial<PagePair>): PagePair => ({
  key,
  index: 0,
  leftIndex: 0,
  rightIndex: 0,
  status: '',
  missingText: false,
  kind: 'modified',
  moved: false,
  changed: true,
  location: '',
  title: '',
  visualChange: false,
  ...fields,
});

const edited = pair('p1', { before: { lines: ['same', 'old'] }, after: { lines: ['same', 'new', 'added'] } });
const scanned = pair('p2', {
  missingText: true,
  before: { lines: [], ocr: 'empty' },
  after: { lines: ['x', 'y'] },
});
const diff: PairDiff = {
  rows: [
    { kind: 's', leftIdx: 0, rightIdx: 0, changeIdx: null },
    { kind: 'm', leftIdx: 1, rightIdx: 1, changeIdx: 0 },
    { kind: 'a', leftIdx: null, rightIdx: 2, changeIdx: 0 },
  ],
  changes: [],
};

describe('find items of the page texts', () => {
  it('gives diffed pairs their lines as drawn and pairs lacking text their texts whole', () => {
    const items = pageFindItems([edited, scanned], new Map([['p1', diff]]), false);
    expect(items.map((i) => [i.id, i.text])).toEqual([
      ['p1a0', 'same'],
      ['p1b0', 'same'],
      ['p1a1', 'old'],
      ['p1b1', 'new'],
      ['p1b2', 'added'],
      ['p2a', ''],
      ['p2b', 'x\ny'],
    ]);
  });

  it('leaves out unchanged rows when only changed lines are shown, and pairs not diffed yet', () => {
    expect(pageFindItems([edited], new Map([['p1', diff]]), true).map((i) => i.id)).toEqual([
      'p1a1',
      'p1b1',
      'p1b2',
    ]);
    expect(pageFindItems([edited], new Map(), false)).toEqual([]);
  });
});
