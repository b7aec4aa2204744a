import { describe, expect, it } from 'vitest';
import type { Segment } from '../workspace/engineTypes';
import { alignIgnoringSpace, changedRanges } from './inlineAlign';

const segs = (...pairs: [Segment['type'], string][]): Segment[] =>
  pairs.map(([type, text]) => ({ type, text }));
const marked = (segments: Segment[], drawn: string) =>
  changedRanges(segments, drawn)?.map((r) => drawn.slice(r.start, r.end)) ?? null;

describe('changedRanges', () => {
  it.each([
    {
      why: 'same text: the changed word exactly',
      segments: segs(['e', 'The quick '], ['d', 'brown'], ['e', ' fox']),
      drawn: 'The quick brown fox',
      marks: ['brown'],
    },
    {
      why: 'a tab drawn as an em space: marks stay on the same characters',
      segments: segs(['e', 'Owner:\t'], ['a', 'Beatrice'], ['e', ' '], ['a', 'Ng']),
      drawn: 'Owner:\u2003Beatrice Ng',
      marks: ['Beatrice', 'Ng'],
    },
    {
      why: 'a changed run of spaces is spread over the drawn run',
      segments: segs(['e', 'a'], ['d', '    '], ['e', 'b']),
      drawn: 'a  b',
      marks: ['  '],
    },
    {
      why: 'white space only in the drawing (trailing, doubled) is tolerated',
      segments: segs(['d', 'old'], ['e', ' end']),
      drawn: 'old   end ',
      marks: ['old'],
    },
    {
      why: 'a whole changed line marks the whole part',
      segments: segs(['a', '完全替换的第二部分']),
      drawn: '完全替换的第二部分',
      marks: ['完全替换的第二部分'],
    },
    {
      why: 'other characters differ: no alignment, no marks',
      segments: segs(['e', 'abc'], ['d', 'd']),
      drawn: 'abcx',
      marks: null,
    },
    {
      why: 'the drawing has more characters: no alignment',
      segments: segs(['d', 'ab']),
      drawn: 'ab1',
      marks: null,
    },
  ])('$why', ({ segments, drawn, marks }) => {
    expect(marked(segments, drawn)).toEqual(marks);
  });

  it('maps every source offset, white-space runs proportionally', () => {
    // "a" + 4 spaces + "b" onto "a" + 2 spaces + "b": offsets 1..5 → 1,2,2,3 then 3 for "b".
    expect(alignIgnoringSpace('a    b', 'a  b')).toEqual([0, 1, 2, 2, 3, 3, 4]);
    expect(alignIgnoringSpace('ab', 'a b')).toEqual([0, 2, 3]);
  });
});
