import { describe, expect, it } from 'vitest';
import { findHits, findPosition, stepHit } from './findMatch';

describe('find in differences', () => {
  it.each([
    ['an empty query finds nothing', ['abc'], '', []],
    [
      'matching ignores case',
      ['xABCx', 'abc'],
      'abc',
      [
        [0, 1, 4],
        [1, 0, 3],
      ],
    ],
    [
      'pattern characters are literal',
      ['a.c abc a.c'],
      'a.c',
      [
        [0, 0, 3],
        [0, 8, 11],
      ],
    ],
    [
      'every occurrence, without overlaps',
      ['aaaa'],
      'aa',
      [
        [0, 0, 2],
        [0, 2, 4],
      ],
    ],
    [
      'Unicode letters fold too',
      ['ÄRGER ärger'],
      'ärger',
      [
        [0, 0, 5],
        [0, 6, 11],
      ],
    ],
    ['Chinese text', ['改动：第二行'], '第二', [[0, 3, 5]]],
    // "İ" lowers to two units: offsets still point into the original text.
    [
      'folding that changes length keeps original offsets',
      ['İx x'],
      'x',
      [
        [0, 1, 2],
        [0, 3, 4],
      ],
    ],
  ])('%s', (_why, items, query, expected) => {
    expect(findHits(items, query).map((h) => [h.item, h.start, h.end])).toEqual(expected);
  });

  it('counts «0 / 0» with no hits and wraps around when stepping', () => {
    expect(findPosition(0, 0)).toBe('0 / 0');
    expect(findPosition(2, 3)).toBe('3 / 3');
    expect(stepHit(2, 3, 1)).toBe(0);
    expect(stepHit(0, 3, -1)).toBe(2);
    expect(stepHit(0, 0, 1)).toBe(0);
  });
});
