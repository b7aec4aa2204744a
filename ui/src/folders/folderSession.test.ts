import { describe, expect, it } from 'vitest';
import { fakeCore, gate, type FakeFile } from '../intake/testing';
import type { FolderSource, Version } from '../intake/types';
import { FolderSession, type FolderCore } from './folderSession';
import type { FolderEntry } from './types';

const PAIR: [FolderSource, FolderSource] = [
  { name: 'old', path: '/w/old' },
  { name: 'new', path: '/w/new' },
];

const pairRow = (path: string): FolderEntry => ({
  path,
  status: 'modified',
  directory: false,
  filePair: true,
});
const ROWS: FolderEntry[] = [
  { path: 'docs', status: 'same', directory: true, filePair: false },
  pairRow('docs/a.txt'),
  { path: 'gone.txt', status: 'removed', directory: false, filePair: false },
];

// The fake intake core plus a folder comparison whose answers the test hands out one by one.
function setup(files: Record<string, FakeFile> = {}, pair = PAIR) {
  const intake = fakeCore(files);
  const answers: { resolve: (rows: FolderEntry[]) => void; reject: (message: string) => void }[] = [];
  const compared: string[][] = [];
  const core: FolderCore = {
    ...intake.core,
    compareFolders: (left, right) => {
      compared.push([left, right]);
      return new Promise((resolve, reject) => answers.push({ resolve, reject }));
    },
  };
  const host = {
    showing: true,
    started: [] as string[][],
    errors: [] as string[],
    folderShowing: () => host.showing,
    startCompareWith: (versions: Version[]) => void host.started.push(versions.map((v) => v.path ?? '')),
    showError: (message: string) => void host.errors.push(message),
  };
  const session = new FolderSession(pair, core, host);
  return { session, host, answers, compared, intake };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('the folder comparison', () => {
  it('compares by path, keeps only the latest run, and shows an error until 重试 succeeds', async () => {
    const { session, answers, compared } = setup();
    void session.start();
    expect(session.getState()).toMatchObject({ comparing: true, rows: null, onlyChanges: true, page: 1 });
    void session.compare();
    answers[1].reject('无法完整读取文件夹：Permission denied (os error 13)');
    await settle();
    answers[0].resolve(ROWS); // the older run answers last: ignored
    await settle();
    expect(compared).toEqual([
      ['/w/old', '/w/new'],
      ['/w/old', '/w/new'],
    ]);
    expect(session.getState()).toMatchObject({
      comparing: false,
      rows: null,
      error: '无法完整读取文件夹：Permission denied (os error 13)',
    });
    void session.compare();
    expect(session.getState()).toMatchObject({ comparing: true, error: null });
    answers[2].resolve(ROWS);
    await settle();
    expect(session.getState()).toMatchObject({ comparing: false, rows: ROWS, error: null });
  });

  it('asks to pick the folders again when one has no path, without calling the host', async () => {
    const { session, compared } = setup({}, [{ name: 'old' }, PAIR[1]]);
    await session.start();
    expect(compared).toHaveLength(0);
    expect(session.getState().error).toBe('请重新选择两个文件夹');
  });

  it('shows supplied rows without comparing; 重试 compares afresh; a restart keeps what it has', async () => {
    const { session, answers, compared } = setup();
    await session.start(ROWS);
    expect(session.getState().rows).toBe(ROWS);
    session.stop();
    await session.start();
    expect(compared).toHaveLength(0);
    void session.compare();
    answers[0].resolve([]);
    await settle();
    expect(session.getState().rows).toEqual([]);
  });

  it('an answer arriving after the screen went away is dropped', async () => {
    const { session, answers } = setup();
    void session.start();
    session.stop();
    answers[0].resolve(ROWS);
    await settle();
    expect(session.getState().rows).toBeNull();
  });

  it('the switch and the pager: pages clamp to the visible rows, the switch returns to page 1', async () => {
    const { session } = setup();
    const many = Array.from({ length: 250 }, (_, i) => pairRow(`f${i}`));
    const same = Array.from({ length: 150 }, (_, i) => ({ ...pairRow(`s${i}`), status: 'same' as const }));
    await session.start([...many, ...same]);
    session.setPage(3);
    expect(session.getState().page).toBe(3);
    session.setPage(7); // 250 changed rows make three pages
    expect(session.getState().page).toBe(3);
    session.setOnlyChanges(false);
    expect(session.getState()).toMatchObject({ onlyChanges: false, page: 1 });
    session.setPage(4); // with same rows: 400 rows, four pages
    expect(session.getState().page).toBe(4);
  });
});

describe('opening a file pair', () => {
  it('reads both sides by path, saves the scroll position and starts the comparison; one opening at a time', async () => {
    const hold = gate();
    const { session, host, intake } = setup({ '/w/old/docs/a.txt': { gate: hold.promise } });
    await session.start(ROWS);
    let scroll = 120;
    const opening = session.openPair(ROWS[1], () => scroll);
    expect(session.getState().opening).toBe('docs/a.txt');
    await session.openPair(pairRow('other.txt'), () => 0); // ignored while the first opens
    scroll = 480; // the list scrolled while reading: the position at the start counts
    hold.open();
    await opening;
    expect(intake.reads).toEqual(['/w/old/docs/a.txt', '/w/new/docs/a.txt']);
    expect(host.started).toEqual([['/w/old/docs/a.txt', '/w/new/docs/a.txt']]);
    expect(session.getState()).toMatchObject({ opening: null, scrollTop: 480 });
    expect(intake.released).toEqual([]);
  });

  it('rows that are not file pairs do not open', async () => {
    const { session, intake } = setup();
    await session.start(ROWS);
    await session.openPair(ROWS[2], () => 0);
    await session.openPair(ROWS[0], () => 0);
    expect(intake.reads).toEqual([]);
  });

  it.each([
    [
      'a side that cannot be read: its message, the other side freed',
      { '/w/new/p.txt': { error: '无法读取文件：Permission denied (os error 13)' } },
      'p.txt',
      '无法读取「p.txt」：无法读取文件：Permission denied (os error 13)',
      1,
    ],
    [
      'two files of different types: the cross-type message, both freed',
      { '/w/new/p.txt': { realName: 'p.md' } },
      'p.txt',
      '无法跨类型比较「p.txt」（纯文本）和「p.txt」（Markdown）。请选择与「p.txt」同类的文件。',
      2,
    ],
  ])('%s', async (_reason, files, name, expected, released) => {
    const { session, host, intake } = setup(files);
    await session.start([pairRow(name)]);
    await session.openPair(pairRow(name), () => 0);
    expect(host.started).toEqual([]);
    expect(host.errors).toEqual([expected]);
    expect(intake.released).toHaveLength(released);
    expect(session.getState().opening).toBeNull();
  });

  it('a pair that finishes reading after the folder screen was left is freed, not started, and not reported', async () => {
    const hold = gate();
    const { session, host, intake } = setup({ '/w/new/docs/a.txt': { gate: hold.promise } });
    await session.start(ROWS);
    const opening = session.openPair(ROWS[1], () => 50);
    host.showing = false;
    hold.open();
    await opening;
    expect(host.started).toEqual([]);
    expect(host.errors).toEqual([]);
    expect(intake.released).toHaveLength(2);
    expect(session.getState().scrollTop).toBe(0);
  });
});
