import { describe, expect, it } from 'vitest';
import { buildParagraphMap } from './paragraphMap';

const entries = (lines: string[], paragraphs: string[][]) =>
  Object.fromEntries(
    Array.from(buildParagraphMap(lines, paragraphs), ([line, at]) => [line, [at.paragraph, at.part]]),
  );

describe('buildParagraphMap', () => {
  it.each([
    {
      why: 'one line per paragraph, in order',
      lines: ['Title', 'Body'],
      paragraphs: [['Title'], ['Body']],
      map: { 0: [0, 0], 1: [1, 0] },
    },
    {
      why: 'white space is collapsed and trimmed on both sides (a tab drawn as an em space)',
      lines: ['Owner:\tAlan  Smith ', 'x'],
      paragraphs: [['Owner:\u2003Alan Smith'], [' x']],
      map: { 0: [0, 0], 1: [1, 0] },
    },
    {
      why: 'a paragraph with line breaks maps each part to the following lines',
      lines: ['head', 'first', 'second', 'tail'],
      paragraphs: [['head'], ['first', 'second'], ['tail']],
      map: { 0: [0, 0], 1: [1, 0], 2: [1, 1], 3: [2, 0] },
    },
    {
      why: 'a drawn paragraph the reader does not have (a header-like extra) maps nothing and skips no line',
      lines: ['a', 'b'],
      paragraphs: [['a'], ['only drawn'], ['b']],
      map: { 0: [0, 0], 1: [2, 0] },
    },
    {
      why: 'lines the drawing does not show are skipped by searching forward',
      lines: ['a', 'footnote text', 'b'],
      paragraphs: [['a'], ['b']],
      map: { 0: [0, 0], 2: [1, 0] },
    },
    {
      why: 'repeated texts map in order, never backwards',
      lines: ['same', 'other', 'same'],
      paragraphs: [['same'], ['same']],
      map: { 0: [0, 0], 2: [1, 0] },
    },
    {
      why: 'a multi-part paragraph whose later part differs tries the next occurrence of its first part',
      lines: ['x', 'no', 'x', 'yes'],
      paragraphs: [['x', 'yes']],
      map: { 2: [0, 0], 3: [0, 1] },
    },
    {
      why: 'parts running past the last line do not match',
      lines: ['x'],
      paragraphs: [['x', 'y']],
      map: {},
    },
  ])('$why', ({ lines, paragraphs, map }) => {
    expect(entries(lines, paragraphs)).toEqual(map);
  });
});
