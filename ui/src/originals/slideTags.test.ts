import { describe, expect, it } from 'vitest';
import { boxWithin, lineOfElements, markStroke, viewBoxSize } from './slideTags';

describe('lineOfElements', () => {
  const lines = ['Quarterly review', '', 'Revenue grew 12 %', 'Costs fell', 'Revenue grew 12 %'];
  it.each([
    {
      reason: 'one element per line, spacing ignored',
      texts: ['Quarterly  review', 'Revenue grew 12%', 'Costs fell'],
      owners: [0, 2, 3],
    },
    {
      reason: 'a line split into two elements gives both its index',
      texts: ['Quarterly', 'review', 'Revenue grew', '12 %'],
      owners: [0, 0, 2, 2],
    },
    {
      reason: 'a repeated line is found after the first one, in order',
      texts: ['Revenue grew 12 %', 'Costs fell', 'Revenue grew 12 %'],
      owners: [2, 3, 4],
    },
    {
      reason: 'text the lines lack (a slide number) stays untagged and does not move the search',
      texts: ['7', 'Quarterly review', 'Footer text', 'Revenue grew 12 %'],
      owners: [null, 0, null, 2],
    },
    {
      reason: 'white space only is never tagged',
      texts: ['  ', 'Costs fell'],
      owners: [null, 3],
    },
    {
      reason: 'text found only before the search position is not taken again',
      texts: ['Costs fell', 'Quarterly review'],
      owners: [3, null],
    },
    {
      reason: 'an element spanning two lines belongs to the one where it begins',
      texts: ['reviewRevenue'],
      owners: [0],
    },
  ])('$reason', ({ texts, owners }) => {
    expect(lineOfElements(texts, lines)).toEqual(owners);
  });

  it('tags nothing without lines', () => {
    expect(lineOfElements(['a'], [])).toEqual([null]);
  });
});

describe('the drawing', () => {
  it('marks a changed line with a translucent round stroke behind the glyphs', () => {
    expect(markStroke('#a92b37')).toEqual({
      stroke: '#a92b37',
      'stroke-opacity': '0.24',
      'stroke-width': '4',
      'stroke-linejoin': 'round',
      'paint-order': 'stroke fill',
    });
  });

  it.each([
    { viewBox: '0 0 960 540', size: { width: 960, height: 540 } },
    { viewBox: '0,0,12.5,10', size: { width: 12.5, height: 10 } },
    { viewBox: null, size: null },
    { viewBox: '0 0 960 0', size: null },
    { viewBox: '0 0 -5 10', size: null },
    { viewBox: '0 0 960', size: null },
    { viewBox: '0 0 a 10', size: null },
  ])('view box $viewBox gives $size', ({ viewBox, size }) => {
    expect(viewBoxSize(viewBox)).toEqual(size);
  });

  it('measures boxes as fractions of the drawing', () => {
    const drawing = { left: 100, top: 50, right: 1060, bottom: 590, width: 960, height: 540 };
    const text = { left: 196, top: 104, right: 580, bottom: 158, width: 384, height: 54 };
    expect(boxWithin(3, text, drawing)).toEqual({ line: 3, left: 0.1, right: 0.5, top: 0.1, bottom: 0.2 });
    expect(boxWithin(3, text, { ...drawing, width: 0 })).toBeNull();
  });
});
