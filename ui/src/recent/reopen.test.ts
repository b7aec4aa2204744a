import { describe, expect, it } from 'vitest';
import { ImportController, type ControllerHost } from '../app/importController';
import type { Screen } from '../intake/types';
import { fakeCore, gate, type FakeFile } from '../intake/testing';
import type { Version } from '../intake/types';
import type { StartRequest } from '../workspace/comparison';
import { makeRecentEntry } from './entry';
import { REOPEN_MSG } from './reopen';

function setup(files: Record<string, FakeFile> = {}, desktop = true) {
  const fake = fakeCore(files);
  const log = {
    view: 'home' as Screen,
    started: [] as { names: string[]; request?: StartRequest }[],
    folders: [] as string[][],
    errors: [] as string[],
  };
  const host: ControllerHost = {
    view: () => log.view,
    dialogOpen: () => false,
    comparisonVersions: () => [],
    startCompareWith: (versions: Version[], request?: StartRequest) => {
      log.started.push({ names: versions.map((v) => v.name), request });
      log.view = 'compare';
    },
    appendVersions: () => undefined,
    openFolderPair: (pair) => {
      log.folders.push(pair.map((f) => f.name));
      log.view = 'folder';
    },
    leaveFolderView: () => undefined,
    showError: (message) => log.errors.push(message),
  };
  const controller = new ImportController(
    fake.core,
    host,
    { openPaths: async () => null, clipboard: () => undefined },
    () => desktop,
  );
  return { controller, log, ...fake };
}

const entryOf = (paths: (string | undefined)[], family = 'text', selection?: object) =>
  makeRecentEntry(
    paths.map((path, i) => ({
      name: path?.slice(path.lastIndexOf('/') + 1) ?? `粘贴文本 ${i}.txt`,
      path,
      family,
    })),
    family === 'folder' ? 'folder' : 'uni',
    1,
    selection,
  );

describe('reopen', () => {
  it('reads the paths again and starts with the recorded mode and selection', async () => {
    const { controller, log } = setup();
    await controller.reopen(
      entryOf(['/d/a.txt', '/d/b.txt', '/d/c.txt'], 'text', { left: 2, right: 0, base: 1 }),
    );
    expect(log.errors).toEqual([]);
    expect(log.started).toEqual([
      {
        names: ['a.txt', 'b.txt', 'c.txt'],
        request: { mode: 'uni', selection: { left: 2, right: 0, base: 1 } },
      },
    ]);
    expect(controller.getState()).toMatchObject({ busy: false, ocrProgress: null });
  });

  it('opens a folder entry as the folder comparison with an empty stage', async () => {
    const { controller, log } = setup({ '/x/old': { directory: true }, '/x/new': { directory: true } });
    await controller.reopen(entryOf(['/x/old', '/x/new'], 'folder'));
    expect(log.folders).toEqual([['old', 'new']]);
    expect(controller.getState().stage).toEqual([null, null]);
  });

  it.each([
    ['without the host', {}, ['/d/a.txt', '/d/b.txt'], 'text', false, REOPEN_MSG.noHost],
    ['a version without a path', {}, ['/d/a.txt', undefined], 'text', true, REOPEN_MSG.noPath],
    ['a version with an empty path', {}, ['/d/a.txt', ''], 'text', true, REOPEN_MSG.noPath],
    [
      'a file replaced by a folder',
      { '/d/b.txt': { directory: true } },
      ['/d/a.txt', '/d/b.txt'],
      'text',
      true,
      REOPEN_MSG.prefix + REOPEN_MSG.kindChanged,
    ],
    [
      'a folder replaced by a file',
      { '/x/old': { directory: true } },
      ['/x/old', '/x/new'],
      'folder',
      true,
      REOPEN_MSG.prefix + REOPEN_MSG.kindChanged,
    ],
    [
      'an unreadable file',
      { '/d/b.txt': { error: 'No such file or directory (os error 2)' } },
      ['/d/a.txt', '/d/b.txt'],
      'text',
      true,
      REOPEN_MSG.prefix + '无法读取「b.txt」：No such file or directory (os error 2)',
    ],
  ])('refuses %s with its message and changes nothing', async (_, files, paths, family, desktop, message) => {
    const { controller, log, reads } = setup(files, desktop);
    await controller.reopen(entryOf(paths, family));
    expect(log.errors).toEqual([message]);
    expect(log.started).toEqual([]);
    expect(log.folders).toEqual([]);
    expect(controller.getState()).toMatchObject({ busy: false, stage: [null, null] });
    if (message === REOPEN_MSG.noHost || message === REOPEN_MSG.noPath) expect(reads).toEqual([]);
  });

  it('runs alone: ignored while busy, and imports started meanwhile are ignored', async () => {
    const held = gate();
    const { controller, log } = setup({ '/d/a.txt': { gate: held.promise } });
    const reopening = controller.reopen(entryOf(['/d/a.txt', '/d/b.txt']));
    expect(controller.getState().busy).toBe(true);
    await controller.reopen(entryOf(['/d/c.txt', '/d/e.txt']));
    await controller.dropPaths(['/d/x.txt'], 'next');
    held.open();
    await reopening;
    expect(log.started.map((s) => s.names)).toEqual([['a.txt', 'b.txt']]);
    expect(controller.getState()).toMatchObject({ busy: false, stage: [null, null] });
    // Afterwards imports work again.
    log.view = 'home';
    await controller.dropPaths(['/d/x.txt'], 'next');
    expect(controller.getState().stage[0]?.value.name).toBe('x.txt');
  });
});
