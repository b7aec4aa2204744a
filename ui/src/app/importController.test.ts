import { describe, expect, it } from 'vitest';
import type { ClipboardAccess } from '../intake/clipboard';
import { ImportController, type ControllerHost, type Pickers } from './importController';
import { fakeCore, fakeStub, gate, type FakeFile } from '../intake/testing';
import type { FolderSource, Screen, StagedItem, Version } from '../intake/types';

// A window around the controller that records what the controller asks of it.
function setup(files: Record<string, FakeFile> = {}, pickers: Partial<Pickers> = {}) {
  const fake = fakeCore(files);
  const log = {
    view: 'home' as Screen,
    dialog: false,
    comparison: [] as Version[],
    started: [] as string[][],
    appended: [] as string[][],
    folders: [] as string[][],
    errors: [] as string[],
  };
  const host: ControllerHost = {
    view: () => log.view,
    dialogOpen: () => log.dialog,
    comparisonVersions: () => log.comparison,
    startCompareWith: (versions) => {
      log.started.push(versions.map((v) => v.name));
      log.comparison = versions;
      log.view = 'compare';
    },
    appendVersions: (versions) => log.appended.push(versions.map((v) => v.name)),
    openFolderPair: (pair: [FolderSource, FolderSource]) => {
      log.folders.push(pair.map((f) => f.name));
      log.view = 'folder';
    },
    leaveFolderView: () => (log.view = 'home'),
    showError: (message) => log.errors.push(message),
  };
  const controller = new ImportController(fake.core, host, {
    openPaths: async () => null,
    clipboard: () => undefined,
    ...pickers,
  });
  const slots = () => controller.getState().stage.map((slot) => (slot ? slot.value.name : null));
  return { controller, log, slots, ...fake };
}

const fileItem = (name: string): StagedItem => ({
  kind: 'file',
  value: { ...fakeStub(name), id: name, source: '本地文件', sizeBytes: 1, sizeLabel: '1 B', ext: '' },
});

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('imports', () => {
  it('fills A–C from three dropped files and starts the comparison', async () => {
    const { controller, log, slots } = setup();
    await controller.dropPaths(['/d/a.txt', '/d/b.txt', '/d/c.txt'], 'next');
    expect(slots()).toEqual(['a.txt', 'b.txt', 'c.txt']);
    expect(log.started).toEqual([['a.txt', 'b.txt', 'c.txt']]);
    expect(controller.getState().busy).toBe(false);
  });

  it('refuses six paths and places nothing', async () => {
    const { controller, log, slots, reads } = setup();
    await controller.dropPaths(
      ['1', '2', '3', '4', '5', '6'].map((n) => `/${n}.txt`),
      'next',
    );
    expect(log.errors).toEqual(['一组最多比较 5 个版本']);
    expect(slots()).toEqual([null, null]);
    expect(reads).toEqual([]);
  });

  it('waits with B alone, starts once A arrives, and a drop on B of a full stage replaces B', async () => {
    const { controller, log, slots } = setup();
    await controller.dropPaths(['/b.txt'], 'b');
    expect(slots()).toEqual([null, 'b.txt']);
    expect(log.started).toEqual([]);
    await controller.dropPaths(['/a.txt'], 'a');
    expect(log.started).toEqual([['a.txt', 'b.txt']]);
    log.view = 'home';
    await controller.dropPaths(['/b2.txt'], 'b');
    expect(slots()).toEqual(['a.txt', 'b2.txt']);
  });

  it('applies overlapping imports in the order they started', async () => {
    const slow = gate();
    const { controller, slots } = setup({ '/first.txt': { gate: slow.promise } });
    const first = controller.dropPaths(['/first.txt'], 'next');
    const second = controller.dropPaths(['/second.txt'], 'next');
    await settle();
    expect(slots()).toEqual([null, null]);
    expect(controller.getState().busy).toBe(true);
    slow.open();
    await Promise.all([first, second]);
    expect(slots()).toEqual(['first.txt', 'second.txt']);
  });

  it('ignores imports of a batch that was reset, gives up their reads and releases their versions', async () => {
    const slow = gate();
    const { controller, log, slots, released, controls } = setup({ '/late.txt': { gate: slow.promise } });
    const late = controller.dropPaths(['/late.txt', '/other.txt'], 'next');
    await settle();
    // A long read's progress shows while it runs.
    controls.get('/late.txt')?.progress('正在识别「late.pdf」第 1 / 3 页');
    expect(controller.getState().ocrProgress).toBe('正在识别「late.pdf」第 1 / 3 页');
    expect(controls.get('/late.txt')?.signal?.aborted).toBe(false);
    controller.reset();
    expect(controls.get('/late.txt')?.signal?.aborted).toBe(true);
    expect(controller.getState()).toMatchObject({ busy: false, ocrProgress: null });
    slow.open();
    await late;
    expect(slots()).toEqual([null, null]);
    expect(log.started).toEqual([]);
    expect(released).toHaveLength(2);
  });

  it('fails the whole drop when the second file is unreadable', async () => {
    const { controller, log, slots } = setup({
      '/b.txt': { error: 'No such file or directory (os error 2)' },
    });
    await controller.dropPaths(['/a.txt', '/b.txt'], 'next');
    expect(log.errors).toEqual(['无法读取「b.txt」：No such file or directory (os error 2)']);
    expect(slots()).toEqual([null, null]);
  });

  it('starts nothing while an error awaits dismissal; dismissing on home starts the valid pair', async () => {
    const { controller, log } = setup({ '/bad.txt': { error: 'x' } });
    await controller.dropPaths(['/a.txt'], 'a');
    await controller.dropPaths(['/bad.txt'], 'b');
    await controller.dropPaths(['/b.txt'], 'b');
    expect(log.started).toEqual([]);
    await controller.dismissError();
    expect(log.started).toEqual([['a.txt', 'b.txt']]);
  });

  it('appends files while comparing and refuses folders there', async () => {
    const { controller, log } = setup({ '/dir': { directory: true } });
    await controller.dropPaths(['/a.txt', '/b.txt'], 'next');
    await controller.dropPaths(['/c.txt'], 'next');
    expect(log.appended).toEqual([['c.txt']]);
    expect(log.started).toHaveLength(1);
    await controller.dropPaths(['/dir'], 'next');
    expect(log.errors).toEqual(['文件比较中只能追加文件']);
  });

  it('hands two folders to the folder screen and empties the slots; three are refused', async () => {
    const dirs = { '/x': { directory: true }, '/y': { directory: true }, '/z': { directory: true } };
    const { controller, log, slots } = setup(dirs);
    await controller.dropPaths(['/x', '/y', '/z'], 'next');
    expect(log.errors).toEqual(['文件夹按两份比较，请替换现有文件夹']);
    await controller.dismissError();
    await controller.dropPaths(['/x', '/y'], 'next');
    expect(log.folders).toEqual([['x', 'y']]);
    expect(slots()).toEqual([null, null]);
    // Drops are ignored on the folder screen.
    await controller.dropPaths(['/a.txt'], 'next');
    expect(slots()).toEqual([null, null]);
  });

  it('shows the stage check live, and clearing a third slot starts the remaining valid pair', async () => {
    const { controller, log, slots } = setup();
    controller.reset(['a.txt', 'b.txt', 'c.md'].map(fileItem));
    await settle();
    expect(controller.getState().error).toBe(
      '无法跨类型比较「a.txt」（纯文本）和「c.md」（Markdown）。请选择与「a.txt」同类的文件。',
    );
    expect(log.started).toEqual([]);
    controller.clear(2);
    await settle();
    expect(slots()).toEqual(['a.txt', 'b.txt']);
    expect(log.started).toEqual([['a.txt', 'b.txt']]);
    expect(controller.getState().error).toBeNull();
  });
});

describe('paste', () => {
  it('names pasted text after the slot it takes: A on an empty stage, C in a comparison of two', async () => {
    const { controller, slots, log } = setup();
    await controller.paste('{"a": 1}');
    expect(slots()).toEqual(['粘贴文本 A.json', null]);
    log.view = 'compare';
    log.comparison = ['x.txt', 'y.txt'].map((name) => fileItem(name).value as Version);
    await controller.paste('plain');
    expect(log.appended).toEqual([['粘贴文本 C.txt']]);
  });

  it('takes files over text, and reads the clipboard when given neither', async () => {
    const blob = new Blob(['data']);
    const { controller, slots, log } = setup(
      {},
      {
        clipboard: () => ({
          read: async () => [{ types: ['text/plain', 'image/png'], getType: async () => blob }],
          readText: async () => '',
        }),
      },
    );
    const file = { name: 'n.md', type: '', arrayBuffer: async () => new ArrayBuffer(1) };
    await controller.paste('ignored', [file]);
    expect(slots()).toEqual(['n.md', null]);
    controller.reset();
    await controller.paste();
    expect(slots()).toEqual(['粘贴图片.png', null]);
    expect(log.errors).toEqual([]);
  });

  it.each([
    ['no clipboard access', undefined, '无法读取剪贴板，请按 Ctrl+V 粘贴文本或文件'],
    [
      'a refused read',
      { read: () => Promise.reject(new Error('denied')), readText: async () => '' },
      '无法读取剪贴板，请按 Ctrl+V 粘贴文本或文件',
    ],
    [
      'nothing usable',
      {
        read: async () => [{ types: ['text/html'], getType: async () => new Blob() }],
        readText: async () => '',
      },
      '剪贴板里没有可比较的文本或文件',
    ],
    ['blank text only', { readText: async () => '  \n' }, '剪贴板里没有可比较的文本或文件'],
  ] as [string, ClipboardAccess | undefined, string][])('reports %s', async (_reason, clipboard, message) => {
    const { controller, log } = setup({}, { clipboard: () => clipboard });
    await controller.paste();
    expect(log.errors).toEqual([message]);
  });
});

describe('pickers', () => {
  it('filters the dialog by the first file outside the target slot', async () => {
    const asked: unknown[] = [];
    const { controller } = setup({}, { openPaths: async (options) => (asked.push(options), null) });
    await controller.dropPaths(['/a.docx'], 'a');
    await controller.openFiles('a');
    await controller.openFiles('b');
    expect(asked).toEqual([
      { directory: false, filter: undefined },
      { directory: false, filter: { name: 'Word 正文', extensions: ['docx'] } },
    ]);
    expect(controller.getState().busy).toBe(false);
  });
});
