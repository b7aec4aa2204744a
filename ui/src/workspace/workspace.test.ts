import { describe, expect, it } from 'vitest';
import { startComparison, type CompareOptions, type Comparison } from './comparison';
import type { WorkspaceEngine } from './engine';
import type { OverviewRow, PairDiff } from './engineTypes';
import { diffOfKinds, textVersion } from './testing';
import { Workspace } from './workspace';
import type { PageInput } from './derived';
import type { PagePair } from '../pages/types';

const [A, B, C] = ['a', 'b', 'c'].map((id) => textVersion(id));
const row: OverviewRow = {
  key: 'row-7',
  type: 'line',
  baseLineIdx: 7,
  baseText: 'x',
  isHeading: false,
  changed: true,
  statuses: {},
  groups: [],
};

const unused = async (): Promise<never> => {
  throw new Error('unused');
};

// An engine whose row lookup finds the row only in exact diffs, or in every diff.
function setup(options: CompareOptions, found: { exact: number | null; loose: number | null }) {
  const calls: string[] = [];
  const diffs = new Map<string, PairDiff>();
  const engine: WorkspaceEngine = {
    alignVersions: async (left, right, opts) => {
      calls.push(`align ${left.id}-${right.id} ${opts.ignoreSpace || opts.ignoreCase ? 'loose' : 'exact'}`);
      const diff = diffOfKinds(['m', 'm', 'm']);
      diffs.set(opts.ignoreSpace || opts.ignoreCase ? 'loose' : 'exact', diff);
      return diff;
    },
    buildOverview: unused,
    findPairChange: async (_row, _id, diff) => (diff === diffs.get('exact') ? found.exact : found.loose),
    buildRedlineBlocks: unused,
    compareImages: unused,
    compareWorkbooks: unused,
    sheetRows: unused,
    findSheetCells: unused,
    sheetToLines: unused,
    alignSheetTexts: unused,
    cellChangeKey: unused,
  };
  let state: Comparison = {
    ...startComparison(null, [A, B, C], null)!.comparison!,
    options,
    selectedOvKey: null,
  };
  const toasts: string[] = [];
  const ws = new Workspace(
    { comparison: () => state, setComparison: (next) => (state = next), showToast: (t) => toasts.push(t) },
    engine,
  );
  return { ws, state: () => state, toasts, calls };
}

const spaceOn = { ignoreSpace: true, ignoreCase: false };

describe('jumping from the overview', () => {
  it('opens base ↔ version side by side at the mapped change', async () => {
    const { ws, state, toasts } = setup(spaceOn, { exact: 2, loose: 1 });
    await ws.jumpFromOverview('c', row);
    expect(state()).toMatchObject({
      leftId: 'a',
      rightId: 'c',
      textMode: 'split',
      activeChangeIdx: 1,
      selectedOvKey: 'row-7',
      options: spaceOn,
    });
    expect(toasts).toEqual([]);
  });

  it('a row that only differs in spacing switches the ignore options off with a toast', async () => {
    const { ws, state, toasts } = setup(spaceOn, { exact: 2, loose: null });
    await ws.jumpFromOverview('c', row);
    expect(state()).toMatchObject({ activeChangeIdx: 2, options: { ignoreSpace: false, ignoreCase: false } });
    expect(toasts).toEqual(['已恢复精确比较，显示所选改动']);
  });

  it('a row that maps to nothing changes nothing', async () => {
    const { ws, state, toasts } = setup(spaceOn, { exact: null, loose: null });
    const before = state();
    await ws.jumpFromOverview('c', row);
    expect(state()).toBe(before);
    expect(toasts).toEqual([]);
  });

  it('without a row opens the pair at its first change; unknown versions do nothing', async () => {
    const { ws, state, calls } = setup(spaceOn, { exact: 2, loose: 2 });
    await ws.jumpFromOverview('b');
    expect(state()).toMatchObject({ leftId: 'a', rightId: 'b', activeChangeIdx: 0, textMode: 'split' });
    expect(calls).toEqual([]);
    const before = state();
    await ws.jumpFromOverview('zz', row);
    expect(state()).toBe(before);
  });

  it('asks the core once per input: a second jump to the same pair reuses the diff', async () => {
    const { ws, calls } = setup({ ignoreSpace: false, ignoreCase: false }, { exact: 0, loose: 0 });
    await ws.jumpFromOverview('c', row);
    await ws.jumpFromOverview('c', row);
    expect(calls).toEqual(['align a-c exact']);
  });

  it('a swap exchanges the sides and says so', () => {
    const { ws, state, toasts } = setup(spaceOn, { exact: 0, loose: 0 });
    ws.swap();
    expect(state()).toMatchObject({ leftId: 'b', rightId: 'a' });
    expect(toasts).toEqual(['已交换左右版本']);
  });
});

describe('the line diff of a page pair', () => {
  it('names its sides by the pair key and the side letter, with options only from the input', async () => {
    const { ws } = setup(spaceOn, { exact: 0, loose: 0 });
    const seen: unknown[] = [];
    ws.engine.alignSheetTexts = async (left, right, opts) => {
      seen.push([left, right, opts]);
      return diffOfKinds(['m']);
    };
    const key = JSON.stringify(['pdf', 'a', 'b', 2, null]);
    const pair = { key, leftIndex: 2, rightIndex: null, before: { lines: ['x'] } } as unknown as PagePair;
    const input = { key: 'in', left: A, right: B, options: null } as unknown as PageInput;
    await ws.pageDiff(input, pair);
    expect(seen).toEqual([
      [
        { id: `${key}/A`, lines: ['x'] },
        { id: `${key}/B`, lines: [] },
        { ignoreSpace: false, ignoreCase: false },
      ],
    ]);
  });
});
