import { afterEach, describe, expect, it, vi } from 'vitest';
import { fakeCore } from '../intake/testing';
import { WindowModel } from './windowModel';

function setup() {
  const { core } = fakeCore({ '/x': { directory: true }, '/y': { directory: true } });
  const model = new WindowModel(core, { openPaths: async () => null, clipboard: () => undefined });
  const slots = () => model.imports.getState().stage.map((slot) => (slot ? slot.value.name : null));
  const names = () => model.getState().comparison?.versions.map((v) => v.name);
  return { model, slots, names };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('window moves', () => {
  it('going back keeps the comparison; "继续比较" without changes returns to the very same state', async () => {
    const { model, slots } = setup();
    await model.imports.dropPaths(['/a.txt', '/b.txt'], 'next');
    await settle();
    const first = model.getState().comparison;
    expect(model.getState().screen).toBe('compare');
    model.goBack();
    expect(model.getState().screen).toBe('home');
    expect(slots()).toEqual(['a.txt', 'b.txt']);
    await model.imports.resume();
    await settle();
    expect(model.getState().screen).toBe('compare');
    expect(model.getState().comparison).toBe(first);
  });

  it('goes to the folder screen with two folders, back to home with them staged, and Ctrl+N empties all', async () => {
    const { model, slots } = setup();
    await model.imports.dropPaths(['/x', '/y'], 'next');
    expect(model.getState().screen).toBe('folder');
    expect(slots()).toEqual([null, null]);
    model.goBack();
    expect(model.getState().screen).toBe('home');
    expect(slots()).toEqual(['x', 'y']);
    model.newComparison();
    expect(slots()).toEqual([null, null]);
    expect(model.getState()).toMatchObject({ screen: 'home', comparison: null, folderPair: null });
  });

  it('appends while comparing with a toast, refuses a sixth version and another family', async () => {
    const { model, names } = setup();
    await model.imports.dropPaths(['/a.txt', '/b.txt'], 'next');
    await settle();
    await model.imports.dropPaths(['/c.txt'], 'next');
    await settle();
    expect(names()).toEqual(['a.txt', 'b.txt', 'c.txt']);
    expect(model.getState().comparison?.textMode).toBe('ov');
    expect(model.getState().toast?.text).toBe('已追加 1 个版本');
    await model.imports.dropPaths(['/d.txt', '/e.txt', '/f.txt'], 'next');
    await settle();
    expect(model.getState().importError).toBe('一组最多比较 5 个版本，请替换现有版本');
    model.dismissError();
    await model.imports.dropPaths(['/g.md'], 'next');
    expect(model.getState().importError).toContain('无法跨类型比较「a.txt」（纯文本）和「g.md」（Markdown）');
    expect(names()).toHaveLength(3);
  });

  it('a drop is ignored while the import error dialog is open', async () => {
    const { model, slots } = setup();
    model.showError('x');
    await model.imports.dropPaths(['/a.txt'], 'next');
    expect(slots()).toEqual([null, null]);
  });
});

describe('default views', () => {
  afterEach(() => vi.unstubAllGlobals());

  it('a new pair of texts opens in the stored default view; an unknown stored view falls back', async () => {
    let stored = '{"defaultViews":{"text":"uni"}}';
    vi.stubGlobal('window', { localStorage: { getItem: () => stored } });
    const { model } = setup();
    await model.imports.dropPaths(['/a.txt', '/b.txt'], 'next');
    await settle();
    expect(model.getState().comparison?.textMode).toBe('uni');
    stored = '{"defaultViews":{"text":"curtain"}}';
    model.newComparison();
    await model.imports.dropPaths(['/c.txt', '/d.txt'], 'next');
    await settle();
    expect(model.getState().comparison?.textMode).toBe('split');
  });
});
