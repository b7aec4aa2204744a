import { describe, expect, it } from 'vitest';
import {
  appendToComparison,
  changeFilter,
  changeTextMode,
  currentMode,
  jumpToChange,
  leftVer,
  rightVer,
  selectBase,
  selectSide,
  setOption,
  startComparison,
  swapSides,
  type Comparison,
} from './comparison';
import { modesFor, STANDARD_DEFAULT_VIEWS, type DefaultViews, type Mode } from './modes';
import type { Version } from '../intake/types';
import { diffOfKinds, textVersion } from './testing';

const [A, B, C, D, E, F] = ['a', 'b', 'c', 'd', 'e', 'f'].map((id) => textVersion(id));
const word = (id: string) => textVersion(id, [], 'word');
const deck = (id: string) => textVersion(id, [], 'presentation');
const picture = (id: string) => textVersion(id, [], 'image');

function started(versions: readonly Version[] = [A, B, C], request = {}): Comparison {
  const change = startComparison(null, versions, null, request);
  if (!change?.comparison) throw new Error('not started');
  return change.comparison;
}

describe('modes', () => {
  it.each([
    ['two texts', 'text', 2, ['split', 'uni']],
    ['three texts put the overview first', 'text', 3, ['ov', 'split', 'uni']],
    ['Word has no page visuals', 'word', 2, ['original', 'redline', 'body']],
    ['PDF has them all', 'pdf', 2, ['original', 'redline', 'body', 'pixels']],
    ['decks have no redline', 'presentation', 2, ['original', 'body', 'pixels']],
    ['tables', 'table', 2, ['aligned', 'address', 'plain']],
    ['images', 'image', 2, ['curtain', 'split', 'pixel']],
  ])('%s', (_why, family, count, modes) => {
    expect(modesFor(family, count)).toEqual(modes);
  });
});

describe('startCompareWith', () => {
  const uniDefaults: DefaultViews = { ...STANDARD_DEFAULT_VIEWS, text: 'uni' };
  it.each<[string, Comparison['versions'], { mode?: Mode; defaults?: DefaultViews }, Mode]>([
    ['two texts follow the text default', [A, B], { defaults: uniDefaults }, 'uni'],
    ['three texts open in the overview whatever the default', [A, B, C], { defaults: uniDefaults }, 'ov'],
    ['a requested mode wins (recent entry reopened in uni)', [A, B, C], { mode: 'uni' }, 'uni'],
    ['a mode the family lacks is ignored', [A, B], { mode: 'ov' }, 'split'],
    [
      'Word falls back from pixels to original',
      [word('w1'), word('w2')],
      { defaults: { ...STANDARD_DEFAULT_VIEWS, document: 'pixels' } },
      'original',
    ],
    [
      'decks fall back from redline to original',
      [deck('p1'), deck('p2')],
      { defaults: { ...STANDARD_DEFAULT_VIEWS, document: 'redline' } },
      'original',
    ],
    [
      'Word keeps a redline default',
      [word('w1'), word('w2')],
      { defaults: { ...STANDARD_DEFAULT_VIEWS, document: 'redline' } },
      'redline',
    ],
    [
      'pictures follow the image default',
      [picture('i1'), picture('i2')],
      { defaults: { ...STANDARD_DEFAULT_VIEWS, image: 'pixel' } },
      'pixel',
    ],
  ])('%s', (_why, versions, request, mode) => {
    expect(currentMode(started(versions, request))).toBe(mode);
  });

  it('does nothing with fewer than two versions and shows a refused family as a toast only', () => {
    expect(startComparison(null, [A], null)).toBeNull();
    const current = started([A, B]);
    expect(startComparison(current, [C, D], '不能混合比较')).toEqual({
      comparison: current,
      toast: '不能混合比较',
      refused: true,
    });
  });

  it('resumes the very same versions untouched, and resets for others', () => {
    const running = { ...setOption(started([A, B, C]), 'ignoreCase', true), activeChangeIdx: 4 };
    const edited = { ...running, onlyChanged: false, changedLinesOnly: true, syncScroll: false };
    expect(startComparison(edited, [A, B, C], null)?.comparison).toBe(edited);
    // The same records but with a request start afresh.
    const fresh = startComparison(edited, [A, B, C], null, {
      selection: { left: 2, right: 0, base: 1 },
    })!.comparison!;
    expect(fresh).toMatchObject({
      leftId: 'c',
      rightId: 'a',
      baseId: 'b',
      options: { ignoreSpace: false, ignoreCase: false },
      changedLinesOnly: false,
      syncScroll: true,
      // The overview's switch is the user's and survives a new comparison.
      onlyChanged: false,
      activeChangeIdx: 0,
      filter: 'all',
      selectedOvKey: null,
      overviewScroll: 0,
    });
    expect(startComparison(edited, [B, A], null)?.comparison).toMatchObject({ leftId: 'b', rightId: 'a' });
  });
});

describe('appendVersions', () => {
  it('refuses a sixth version and keeps everything', () => {
    const five = started([A, B, C, D, E]);
    expect(appendToComparison(five, [F], null)).toEqual({
      comparison: five,
      toast: '一组最多比较 5 个版本',
      refused: true,
    });
  });

  it('appending one text to two switches to the overview and keeps the pair', () => {
    const two = { ...started([A, B]), leftId: 'b', rightId: 'a' };
    const change = appendToComparison(two, [C], null);
    expect(change.toast).toBe('已追加 1 个版本');
    expect(change.comparison).toMatchObject({ textMode: 'ov', leftId: 'b', rightId: 'a' });
    expect(change.comparison?.versions.map((v) => v.id)).toEqual(['a', 'b', 'c']);
  });

  it('shows the family refusal over old and new', () => {
    const two = started([A, B]);
    expect(appendToComparison(two, [word('w')], '类型不同')).toMatchObject({
      toast: '类型不同',
      refused: true,
    });
  });
});

describe('choosing sides', () => {
  it.each([
    ['another version for the left replaces it', 'L', 'c', 'c', 'b'],
    ['the right version for the left swaps', 'L', 'b', 'b', 'a'],
    ['the left version for the right swaps', 'R', 'a', 'b', 'a'],
    ['another version for the right replaces it', 'R', 'c', 'a', 'c'],
  ] as const)('%s', (_why, side, id, left, right) => {
    const c = { ...started([A, B, C]), filter: 'd' as const, activeChangeIdx: 3 };
    const next = selectSide(c, side, id);
    expect([leftVer(next)?.id, rightVer(next)?.id]).toEqual([left, right]);
    expect(next).toMatchObject({ filter: 'all', activeChangeIdx: 0, flashNonce: c.flashNonce + 1 });
  });

  it('swapping exchanges the pair and starts from the first change', () => {
    const c = { ...started([A, B, C]), rightId: 'c', activeChangeIdx: 2 };
    expect(swapSides(c)).toMatchObject({ leftId: 'c', rightId: 'a', activeChangeIdx: 0, filter: 'all' });
  });

  it('a new base forgets the selected overview row and the scroll position', () => {
    const c = { ...started([A, B, C]), selectedOvKey: 'k', overviewScroll: 300 };
    expect(selectBase(c, 'b')).toMatchObject({ baseId: 'b', selectedOvKey: null, overviewScroll: 0 });
  });
});

describe('changes and filters', () => {
  const diff = diffOfKinds(['d', 'm', 'a', 'a']);
  const c = started([A, B]);

  it('flashes on every text mode but the overview', () => {
    expect(changeTextMode(c, 'uni').flashNonce).toBe(c.flashNonce + 1);
    expect(changeTextMode(c, 'ov').flashNonce).toBe(c.flashNonce);
  });

  it('an ignore option restarts at the first change of all kinds', () => {
    const on = setOption({ ...c, activeChangeIdx: 3, filter: 'a' }, 'ignoreSpace', true);
    expect(on).toMatchObject({
      options: { ignoreSpace: true, ignoreCase: false },
      activeChangeIdx: 0,
      filter: 'all',
    });
  });

  it('choosing a kind while a change of another kind is current makes its first change current', () => {
    const next = changeFilter(c, 'a', diff);
    expect(next).toMatchObject({ filter: 'a', activeChangeIdx: 2, flashNonce: c.flashNonce + 1 });
    // The current change already has the kind: nothing moves.
    expect(changeFilter({ ...next, activeChangeIdx: 3 }, 'a', diff)).toMatchObject({ activeChangeIdx: 3 });
    expect(changeFilter(c, 'all', diff)).toMatchObject({ activeChangeIdx: 0, flashNonce: c.flashNonce });
  });

  it.each([
    ['clamps above the last change', 9, 'all', 3, 'all'],
    ['clamps below zero', -2, 'all', 0, 'all'],
    ['a change outside the filter drops the filter', 1, 'a', 1, 'all'],
    ['a change of the filtered kind keeps it', 3, 'a', 3, 'a'],
  ] as const)('jumpToChange %s', (_why, index, filter, active, after) => {
    const next = jumpToChange({ ...c, filter }, index, diff);
    expect(next).toMatchObject({ activeChangeIdx: active, filter: after, flashNonce: c.flashNonce + 1 });
  });

  it('a click selects without flashing, and a diff without changes stays at 0', () => {
    expect(jumpToChange(c, 2, diff, false).flashNonce).toBe(c.flashNonce);
    expect(jumpToChange(c, 2, { rows: [], changes: [] }).activeChangeIdx).toBe(0);
  });
});
