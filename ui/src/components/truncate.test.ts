import { describe, expect, it } from 'vitest';
import { fitMiddle, middleLabel, graphemes } from './truncate';

// One "pixel" per grapheme keeps the expectations readable.
const within = (width: number) => (label: string) => graphemes(label).length <= width;

describe('fitMiddle', () => {
  it.each([
    ['a name that fits is unchanged', 'report-final.docx', 40, 'report-final.docx'],
    ['a long name keeps slightly more of its end', 'quarterly-report-2024-final.docx', 12, 'quar…al.docx'],
    ['emoji and combining marks count as one grapheme', '👩‍👩‍👧e\u0301abcdefgh', 6, '👩‍👩‍👧e\u0301…fgh'],
    ['nothing fits: only the ellipsis', 'abcdef', 0, '…'],
  ])('%s', (_reason, text, width, expected) => {
    expect(fitMiddle(text, within(width))).toBe(expected);
  });

  it('splits k graphemes with ceil(0.55·k) at the end', () => {
    const parts = [...'abcdefghij'];
    expect(middleLabel(parts, 5)).toBe('ab…hij');
    expect(middleLabel(parts, 1)).toBe('…j');
  });
});
