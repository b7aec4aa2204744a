import { describe, expect, it } from 'vitest';
import type { LayoutLine } from '../pages/types';
import type { Segment } from '../workspace/engineTypes';
import { lineFragments, pdfMarkBoxes } from './pdfMarks';

// Every character as wide as the next, so shares are character counts.
const byChars = (text: string) => text.length;

// "alpha beta" drawn as two pieces across 0.1–0.6 of the page width.
const line: LayoutLine = {
  text: 'alpha beta',
  left: 0.1,
  top: 0.2,
  right: 0.6,
  bottom: 0.25,
  runs: [
    { start: 0, text: 'alpha ', left: 0.1, top: 0.2, right: 0.4, bottom: 0.25, dx: 0.3, dy: 0 },
    { start: 6, text: 'beta', left: 0.4, top: 0.2, right: 0.6, bottom: 0.25, dx: 0.2, dy: 0 },
  ],
};
const seg = (type: Segment['type'], text: string): Segment => ({ type, text });
const close = (value: number) => expect.closeTo(value, 9);

describe('marks on a PDF page', () => {
  it('marks one changed word on its own', () => {
    const fragments = lineFragments(line, [seg('e', 'alpha '), seg('d', 'beta')], byChars);
    expect(fragments).toEqual([{ left: close(0.4), right: close(0.6), top: 0.2, bottom: 0.25 }]);
  });

  it('cuts a piece at the measured width of the changed part', () => {
    const fragments = lineFragments(line, [seg('e', 'al'), seg('a', 'ph'), seg('e', 'a beta')], byChars);
    expect(fragments).toEqual([{ left: close(0.2), right: close(0.3), top: 0.2, bottom: 0.25 }]);
  });

  it('follows a right-to-left advance', () => {
    const rtl: LayoutLine = {
      ...line,
      text: 'abcd',
      runs: [{ start: 0, text: 'abcd', left: 0.2, top: 0.2, right: 0.6, bottom: 0.25, dx: -0.4, dy: 0 }],
    };
    const fragments = lineFragments(rtl, [seg('e', 'a'), seg('d', 'b'), seg('e', 'cd')], byChars);
    expect(fragments).toEqual([{ left: close(0.4), right: close(0.5), top: 0.2, bottom: 0.25 }]);
  });

  it.each([
    ['a wholly changed line', [seg('d', 'alpha beta')], line],
    ['a line without pieces', [seg('e', 'alpha '), seg('d', 'beta')], { ...line, runs: [] }],
  ])('marks %s over its whole box', (_, segments, drawn) => {
    const [box] = pdfMarkBoxes([drawn], new Map([[0, 3]]), new Map([[0, segments]]), byChars);
    expect(box).toEqual({ line: 0, left: 0.1, top: 0.2, right: 0.6, bottom: 0.25 });
  });

  it('gives lines without a box no mark, and added lines their whole box', () => {
    const blank = {
      text: ' ',
      left: null,
      top: null,
      right: null,
      bottom: null,
      runs: [],
    } as unknown as LayoutLine;
    const boxes = pdfMarkBoxes(
      [blank, line],
      new Map([
        [0, 0],
        [1, 1],
        [5, 2],
      ]),
      new Map(),
      byChars,
    );
    expect(boxes.map((b) => b.line)).toEqual([1]);
    expect(boxes[0].fragments).toBeUndefined();
  });
});
