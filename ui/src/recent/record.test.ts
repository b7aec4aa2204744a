import { describe, expect, it } from 'vitest';
import type { FolderSource, Version } from '../intake/types';
import {
  changeTextMode,
  selectSide,
  setFlag,
  startComparison,
  type Comparison,
} from '../workspace/comparison';
import { textVersion } from '../workspace/testing';
import type { RecentEntry } from './entry';
import { recordComparison, watchRecording, type RecordedState } from './record';

const withPath = (id: string): Version => ({ ...textVersion(id), path: `/d/${id}.md` });
const start = (versions: Version[]) => startComparison(null, versions, null)!.comparison!;

// A window whose state the test replaces step by step.
function fakeWindow(initial: RecordedState) {
  let state = initial;
  const listeners = new Set<() => void>();
  return {
    getState: () => state,
    subscribe: (listener: () => void) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    set(patch: Partial<RecordedState>) {
      state = { ...state, ...patch };
      listeners.forEach((l) => l());
    },
  };
}

const compare = (comparison: Comparison): RecordedState => ({
  screen: 'compare',
  comparison,
  folderPair: null,
});

describe('recording', () => {
  it('records the versions with the mode and the left, right and base positions', () => {
    const c = selectSide(start([withPath('a'), withPath('b'), withPath('c')]), 'R', 'c');
    const added: RecentEntry[] = [];
    recordComparison(compare(c), (e) => added.push(e), 42);
    expect(added).toEqual([
      expect.objectContaining({
        title: 'a.md ⇄ b.md ⇄ c.md',
        view: 'ov',
        opened: 42,
        selection: { left: 0, right: 2, base: 0 },
      }),
    ]);
  });

  it('records folder pairs as folder entries without selection', () => {
    const pair: [FolderSource, FolderSource] = [
      { name: 'old', path: '/x/old' },
      { name: 'new', path: '/x/new' },
    ];
    const entry = recordComparison({ screen: 'folder', comparison: null, folderPair: pair }, () => 0, 1);
    expect(entry).toEqual({
      id: JSON.stringify(['["folder","/x/new"]', '["folder","/x/old"]']),
      title: 'old ⇄ new',
      versions: [
        { name: 'old', path: '/x/old', family: 'folder' },
        { name: 'new', path: '/x/new', family: 'folder' },
      ],
      view: 'folder',
      opened: 1,
    });
  });

  it('never records a sample preset, but does once a version is appended to it', () => {
    const samples = ['sample-v1', 'sample-v2', 'sample-v3', 'sample-v4'].map((id) => textVersion(id));
    const added: RecentEntry[] = [];
    const add = (e: RecentEntry) => added.push(e);
    expect(recordComparison(compare(start(samples.slice(0, 2))), add)).toBeNull();
    expect(recordComparison(compare(start(samples)), add)).toBeNull();
    // Same ids in another order, or a subset, are not a preset.
    expect(recordComparison(compare(start([samples[1], samples[0]])), add)).not.toBeNull();
    const pasted = { ...textVersion('pasted'), name: '粘贴文本 C.txt' };
    const appended = recordComparison(compare(start([samples[0], samples[1], pasted])), add);
    expect(appended?.versions.filter((v) => v.path === undefined)).toHaveLength(3);
  });

  it('records again on each change that matters, and not for the rest', () => {
    const c = start([withPath('a'), withPath('b')]);
    const win = fakeWindow({ screen: 'home', comparison: null, folderPair: null });
    const added: RecentEntry[] = [];
    const stop = watchRecording(win, (e) => added.push(e));
    win.set(compare(c));
    win.set({ comparison: setFlag(c, 'syncScroll', false) }); // not recorded
    win.set({ comparison: changeTextMode(c, 'uni') });
    win.set({ screen: 'home' });
    win.set({ screen: 'compare' }); // back and "继续比较" records again
    const three = start([withPath('a'), withPath('b'), withPath('c')]);
    win.set({ comparison: three });
    win.set({ comparison: selectSide(three, 'L', 'b') });
    stop();
    win.set({ comparison: c });
    expect(added.map((e) => [e.versions.length, e.view, e.selection?.left])).toEqual([
      [2, 'split', 0],
      [2, 'uni', 0],
      [2, 'uni', 0],
      [3, 'ov', 0],
      [3, 'ov', 1],
    ]);
  });
});
