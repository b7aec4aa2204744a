import { describe, expect, it } from 'vitest';
import { nextUnjudged, progressShares, toggleMark } from './marks';
import { choosePanel, footText, kindWord, snippetLines } from './panel';
import { themeVarsText } from './themeVars';
import { startComparison, type Comparison } from '../workspace/comparison';
import type { ChangeBlock } from '../workspace/engineTypes';
import { textVersion } from '../workspace/testing';
import type { Marks } from './types';

describe('toggleMark', () => {
  it.each<[string, Marks, 'ok' | 'doubt', Marks]>([
    ['an unjudged change takes the mark', {}, 'ok', { k: 'ok' }],
    ['the same mark again clears it', { k: 'ok' }, 'ok', {}],
    ['the other mark replaces it', { k: 'ok' }, 'doubt', { k: 'doubt' }],
  ])('%s', (_why, marks, mark, expected) => {
    expect(toggleMark({ ...marks, other: 'doubt' }, 'k', mark)).toEqual({ ...expected, other: 'doubt' });
  });

  it('leaves the marks it was given alone', () => {
    const marks: Marks = { k: 'ok' };
    toggleMark(marks, 'k', 'ok');
    expect(marks).toEqual({ k: 'ok' });
  });
});

describe('nextUnjudged', () => {
  const keys = ['a', 'b', 'c', 'd'];
  it.each<[string, number, Marks, number | null]>([
    ['the next one after the current', 0, {}, 1],
    ['skips judged ones', 0, { b: 'ok', c: 'doubt' }, 3],
    ['wraps around at the end', 3, { a: 'ok' }, 1],
    ['ends with the current itself', 1, { a: 'ok', c: 'ok', d: 'doubt' }, 1],
    ['nothing when every change is judged', 2, { a: 'ok', b: 'ok', c: 'doubt', d: 'ok' }, null],
    ['a current index beyond the list starts from the top', 9, { b: 'ok' }, 0],
  ])('%s', (_why, current, marks, expected) => {
    expect(nextUnjudged(keys, current, marks)).toBe(expected);
  });

  it('three changes, the second current and only it unjudged: stays on the second', () => {
    expect(nextUnjudged(['x', 'y', 'z'], 1, { x: 'ok', z: 'doubt' })).toBe(1);
  });

  it('no changes, no target', () => {
    expect(nextUnjudged([], 0, {})).toBeNull();
  });
});

describe('progress', () => {
  it('4 changes, 1 approved, 1 doubtful: a quarter each', () => {
    expect(progressShares({ total: 4, ok: 1, doubt: 1 })).toEqual({ ok: 0.25, doubt: 0.25 });
  });

  it('an empty list draws nothing', () => {
    expect(progressShares({ total: 0, ok: 0, doubt: 0 })).toEqual({ ok: 0, doubt: 0 });
  });

  it.each([
    ['some left to judge', 5, 2, 1, { text: '还有 2 处未判断', unjudged: true }],
    ['all judged', 3, 2, 1, { text: '3 处已审（认可 2 · 存疑 1）', unjudged: false }],
  ])('foot: %s', (_why, total, ok, doubt, expected) => {
    expect(footText(total, ok, doubt)).toEqual(expected);
  });
});

describe('theme variables text', () => {
  it('name:trimmed value, in the fixed order, joined with ";"', () => {
    const values: Record<string, string> = {
      '--surface': ' #fcfbfa',
      '--text': '#1e1f22 ',
      '--border': '#dedbd3',
      '--del-bg': '  rgb(251, 240, 240) ',
      '--add-bg': '#edf7f0',
      '--add-ink': '#186238',
      '--del-ink': '#a92b37',
      '--blue': '#376bf0',
    };
    expect(themeVarsText((name) => values[name] ?? '')).toBe(
      '--surface:#fcfbfa;--text:#1e1f22;--border:#dedbd3;--del-bg:rgb(251, 240, 240);' +
        '--add-bg:#edf7f0;--add-ink:#186238;--del-ink:#a92b37',
    );
  });
});

describe('change cards', () => {
  const block = (patch: Partial<ChangeBlock>): ChangeBlock => ({
    index: 0,
    kind: 'm',
    sig: 's',
    rows: [0],
    leftText: 'left',
    rightText: 'right',
    changeTag: 'edit',
    lineLabel: '第 1 行',
    ...patch,
  });

  it.each<[string, Partial<ChangeBlock>, string]>([
    ['punctuation', { changeTag: 'punct' }, '标点调整'],
    ['whitespace, whatever the kind', { kind: 'a', changeTag: 'whitespace' }, '空白变动'],
    ['rewrite', { changeTag: 'rewrite' }, '整行改写'],
    ['an edit reads by its kind', { changeTag: 'edit' }, '修改'],
    ['added', { kind: 'a' }, '新增'],
    ['deleted', { kind: 'd' }, '删除'],
  ])('kind word: %s', (_why, patch, word) => {
    expect(kindWord(block(patch))).toBe(word);
  });

  it.each<[string, Partial<ChangeBlock>, { removed: string | null; added: string | null }]>([
    ['a deletion falls back to the left text', { kind: 'd' }, { removed: 'left', added: null }],
    ['a deletion prefers its snippet', { kind: 'd', removedSnippet: 'x' }, { removed: 'x', added: null }],
    ['an addition falls back to the right text', { kind: 'a' }, { removed: null, added: 'right' }],
    [
      'a modification shows only non-empty snippets',
      { removedSnippet: '', addedSnippet: ' zeta' },
      { removed: null, added: ' zeta' },
    ],
    ['a modification without snippets shows none', {}, { removed: null, added: null }],
  ])('snippets: %s', (_why, patch, expected) => {
    expect(snippetLines(block(patch))).toEqual(expected);
  });
});

describe('choosePanel', () => {
  const started = (family: string, count = 2, mode?: 'uni' | 'plain'): Comparison => {
    const versions = Array.from({ length: count }, (_, i) => textVersion(`v${i}`, ['x'], family));
    return startComparison(null, versions, null, mode ? { mode } : {})!.comparison!;
  };
  it.each<[string, Comparison, boolean, string]>([
    ['pictures', started('image'), false, 'images'],
    ['workbook cells', started('table'), false, 'cells'],
    ['a workbook as plain text lists changes', started('table', 2, 'plain'), false, 'changes'],
    ['PDF pages', started('pdf'), false, 'pages'],
    ['slides', started('presentation'), false, 'pages'],
    ['the overview once it is there', started('text', 3), true, 'overview'],
    ['the overview mode before the overview arrives', started('text', 3), false, 'changes'],
    ['two texts', started('text'), false, 'changes'],
    ['Word', started('word'), false, 'changes'],
  ])('%s', (_why, c, hasOverview, panel) => {
    expect(choosePanel(c, hasOverview)).toBe(panel);
  });
});
