import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Version } from '../intake/types';
import { startComparison, type Comparison } from '../workspace/comparison';
import type { WorkspaceEngine } from '../workspace/engine';
import { Workspace } from '../workspace/workspace';
import * as core from './core';
import { applyRerun, RERUN_EMPTY, RERUN_FAILED } from './rerun';
import type { LayoutLine, PageRecord } from './types';

const line = (text: string): LayoutLine => ({
  text,
  left: 0.1,
  top: 0.1,
  right: 0.5,
  bottom: 0.12,
  runs: [],
});

function pdfVersion(id: string, pages: PageRecord[]): Version {
  return {
    id,
    name: `${id}.pdf`,
    family: 'pdf',
    formatLabel: 'PDF',
    source: '文件',
    sizeBytes: 1,
    sizeLabel: '1 B',
    ext: 'pdf',
    lines: pages.flatMap((p) => p.lines),
    pages,
    pdfLayout: pages.map((p) => p.lines.map(line)),
  };
}

const scanned = pdfVersion('a', [{ lines: ['封面'] }, { lines: ['旧识别'], ocr: 'recognized' }]);

describe('a page read again', () => {
  it.each<[string, PageRecord, string]>([
    ['a failed recognition', { lines: ['旧识别'], ocr: 'failed' }, RERUN_FAILED],
    ['nothing found where text was found before', { lines: [], ocr: 'empty' }, RERUN_EMPTY],
  ])('keeps the old page after %s', (_, page, message) => {
    expect(applyRerun(scanned, 1, { page, layout: [] })).toEqual({ kept: message });
  });

  it('replaces the page and its layout in a copy of the version', () => {
    const outcome = applyRerun(scanned, 1, {
      page: { lines: ['新识别'], ocr: 'recognized' },
      layout: [line('新识别')],
    });
    if (!('version' in outcome)) throw new Error('kept');
    expect(outcome.toast).toBe('第 2 页已重新识别');
    expect(outcome.version.pages).toEqual([{ lines: ['封面'] }, { lines: ['新识别'], ocr: 'recognized' }]);
    expect((outcome.version.pdfLayout as LayoutLine[][])[1][0].text).toBe('新识别');
    expect(scanned.pages![1]).toEqual({ lines: ['旧识别'], ocr: 'recognized' });
  });
});

describe('re-running recognition in the workspace', () => {
  afterEach(() => vi.restoreAllMocks());

  function setup() {
    let state: Comparison = startComparison(
      null,
      [scanned, pdfVersion('b', [{ lines: ['封面'] }])],
      null,
    )!.comparison!;
    const toasts: string[] = [];
    const ws = new Workspace(
      { comparison: () => state, setComparison: (next) => (state = next), showToast: (t) => toasts.push(t) },
      {} as WorkspaceEngine,
    );
    return { ws, toasts, state: () => state };
  }

  it('runs once per page at a time and puts the new version in place', async () => {
    let finish: (v: { page: PageRecord; layout: LayoutLine[] }) => void = () => undefined;
    const read = vi
      .spyOn(core, 'readPdfPage')
      .mockImplementation(() => new Promise((resolve) => (finish = resolve)));
    // The core's held page is replaced before the window's version, so a comparison by id
    // started by the new version sees the new page.
    const versionWhenReplaced: unknown[] = [];
    const replace = vi.spyOn(core, 'replaceHeldPage').mockImplementation(async () => {
      versionWhenReplaced.push((state().versions[0].pages as PageRecord[])[1].lines);
      return true;
    });
    const { ws, toasts, state } = setup();
    const first = ws.rerun('a', 1);
    expect(ws.isRerunning(state(), 'a', 1)).toBe(true);
    await ws.rerun('a', 1);
    // Pages without a recognition state are not offered.
    await ws.rerun('a', 0);
    expect(read).toHaveBeenCalledTimes(1);
    finish({ page: { lines: ['新识别'], ocr: 'recognized' }, layout: [line('新识别')] });
    await first;
    expect(ws.isRerunning(state(), 'a', 1)).toBe(false);
    expect((state().versions[0].pages as PageRecord[])[1].lines).toEqual(['新识别']);
    expect(toasts).toEqual(['第 2 页已重新识别']);
    expect(replace.mock.calls).toEqual([['a', 1, { lines: ['新识别'], ocr: 'recognized' }]]);
    expect(versionWhenReplaced).toEqual([['旧识别']]);
  });

  it('says nothing when the version left the comparison meanwhile', async () => {
    let fail: (e: string) => void = () => undefined;
    vi.spyOn(core, 'readPdfPage').mockImplementation(() => new Promise((_, reject) => (fail = reject)));
    const { ws, toasts, state } = setup();
    const run = ws.rerun('a', 1);
    ws.update((s) => ({ ...s, versions: s.versions.slice(1) }));
    fail('无法读取');
    await run;
    expect(toasts).toEqual([]);
    expect(state().rerunning).toEqual([]);
  });
});
