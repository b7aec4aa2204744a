import { describe, expect, it } from 'vitest';
import { chooseView, findSupported, showsBottomTools } from './chooseView';
import { startComparison, type Comparison } from './comparison';
import { optionSwitches } from './CompareTools';
import { textVersion } from './testing';

const group = (family: string, count = 2, patch: Partial<Comparison> = {}): Comparison => ({
  ...startComparison(
    null,
    Array.from({ length: count }, (_, i) => textVersion(`v${i}`, ['x'], family)),
    null,
  )!.comparison!,
  ...patch,
});

describe('the results area and its tools', () => {
  it.each([
    ['Word redline', group('word', 2, { sourceMode: 'redline' }), 'redline', true, true],
    [
      'PDF redline keeps the tools at the bottom',
      group('pdf', 2, { sourceMode: 'redline' }),
      'redline',
      true,
      true,
    ],
    [
      'PDF body: find, but the page view has its own bar',
      group('pdf', 2, { sourceMode: 'body' }),
      'pages',
      true,
      false,
    ],
    ['Word original', group('word'), 'original', false, false],
    ['Word body reads side by side', group('word', 2, { sourceMode: 'body' }), 'split', true, true],
    ['tables', group('table'), 'table', true, false],
    ['images have no find', group('image'), 'image', false, false],
    ['three texts: the overview, without find', group('text', 3), 'overview', false, false],
    ['merged text', group('text', 2, { textMode: 'uni' }), 'merged', true, true],
    ['side-by-side text', group('text'), 'split', true, true],
  ] as const)('%s', (_why, c, view, find, tools) => {
    expect(chooseView(c, c.versions.length >= 3)).toBe(view);
    expect(findSupported(c)).toBe(find);
    expect(showsBottomTools(c, view)).toBe(tools);
  });

  it.each([
    [
      'text side by side has every switch',
      group('text'),
      ['忽略空白差异', '忽略大小写', '只看改动行', '左右同步滚动'],
    ],
    [
      'merged text scrolls one column',
      group('text', 2, { textMode: 'uni' }),
      ['忽略空白差异', '忽略大小写', '只看改动行'],
    ],
    ['tables outside the plain view', group('table'), ['忽略空白差异', '忽略大小写']],
    [
      'tables in the plain view',
      group('table', 2, { textMode: 'uni' }),
      ['忽略空白差异', '忽略大小写', '只看改动行', '左右同步滚动'],
    ],
    ['documents only in the body view', group('word', 2, { sourceMode: 'redline' }), null],
  ] as const)('options panel: %s', (_why, c, labels) => {
    expect(optionSwitches(c)?.map((s) => s.label) ?? null).toEqual(labels);
  });
});
