import { describe, expect, it, vi } from 'vitest';
import { startComparison, type Comparison } from '../workspace/comparison';
import type { PairDiff } from '../workspace/engineTypes';
import { diffOfKinds, textVersion } from '../workspace/testing';
import type { ReviewCore } from './core';
import { Review, TEXT, type ReviewEnv } from './review';
import type { SaveTarget } from './saving';
import type { Report } from './types';

const REPORT: Report = { title: '审阅报告 · a.md ⇄ b.md', date: 'd', view: '并排', files: [], items: [] };

// A window with one two-version comparison over `diff`, a core that records what it was asked,
// and a save target per test.
function setUp(
  diff: PairDiff,
  options: { target?: Partial<SaveTarget>; clipboard?: () => Promise<void>; report?: Report } = {},
) {
  let comparison: Comparison = startComparison(
    null,
    [textVersion('a', ['x']), textVersion('b', ['y'])],
    null,
  )!.comparison!;
  const toasts: string[] = [];
  const compiled: unknown[] = [];
  const counted: unknown[] = [];
  const core: ReviewCore = {
    compileReport: async (c, marks) => {
      compiled.push({ c, marks });
      return options.report ?? REPORT;
    },
    countReportMarks: async (c, marks) => {
      counted.push({ c, marks });
      return COUNTED;
    },
    renderSummary: async (r) => `summary of ${r.title}`,
    renderMarkdown: async () => '# md\n',
    renderHtml: async (_r, vars) => `<html ${vars}>`,
    reportFileName: async (title, format) => `${title}.${format}`,
  };
  const clipboard: string[] = [];
  const target: SaveTarget = {
    desktop: () => true,
    saveDialog: vi.fn(async () => '/chosen/report'),
    writeTextFile: vi.fn(async () => null),
    download: vi.fn(),
    ...options.target,
  };
  const env: ReviewEnv = {
    writeClipboard:
      options.clipboard ??
      (async (text) => {
        clipboard.push(text);
      }),
    themeVars: () => '--surface:#fff',
    target,
  };
  const review = new Review(
    {
      comparison: () => comparison,
      pairDiffNow: () => diff,
      sources: async () => ({ pairDiff: diff, overview: null }),
      update: (change) => {
        comparison = change(comparison);
      },
      showToast: (text) => toasts.push(text),
    },
    core,
    env,
  );
  return {
    review,
    toasts,
    compiled,
    counted,
    clipboard,
    target,
    get comparison() {
      return comparison;
    },
    set comparison(c: Comparison) {
      comparison = c;
    },
  };
}

// What the core answers for a report's counts; the UI shows it and counts nothing itself.
const COUNTED = { ok: 1, doubt: 0, total: 2 };

describe('judged counts', () => {
  it("are the core's count of the report the comparison and the current marks make", async () => {
    const diff = diffOfKinds(['m', 'd']);
    const t = setUp(diff);
    t.review.handleToggleMark('[0]', 'ok');
    const judged = await t.review.judgedFor(t.comparison, { pairDiff: diff, overview: null });
    expect(judged).toEqual(COUNTED);
    // One question with what a report is compiled from; no report travels out and back.
    expect(t.counted).toEqual([
      { c: expect.objectContaining({ currentMode: 'split' }), marks: { '[0]': 'ok' } },
    ]);
    expect(t.compiled).toEqual([]);
  });
});

describe('next unjudged', () => {
  it('makes the first unjudged change after the current one current, with a flash', () => {
    const w = setUp(diffOfKinds(['m', 'a', 'd']));
    w.review.handleToggleMark('[1]', 'ok');
    const flash = w.comparison.flashNonce;
    w.review.handleJumpNextUnjudged();
    expect(w.comparison.activeChangeIdx).toBe(2);
    expect(w.comparison.flashNonce).toBe(flash + 1);
  });

  it('keeps the second of three current and flashes it when only it is unjudged', () => {
    const w = setUp(diffOfKinds(['m', 'a', 'd']));
    w.comparison = { ...w.comparison, activeChangeIdx: 1 };
    w.review.handleToggleMark('[0]', 'ok');
    w.review.handleToggleMark('[2]', 'doubt');
    const flash = w.comparison.flashNonce;
    w.review.handleJumpNextUnjudged();
    expect(w.comparison.activeChangeIdx).toBe(1);
    expect(w.comparison.flashNonce).toBe(flash + 1);
  });

  it('does nothing when every change is judged', () => {
    const w = setUp(diffOfKinds(['m', 'a']));
    w.review.handleToggleMark('[0]', 'ok');
    w.review.handleToggleMark('[1]', 'ok');
    const before = w.comparison;
    w.review.handleJumpNextUnjudged();
    expect(w.comparison).toBe(before);
  });

  it('moves to a change of another kind than the filter by showing all again', () => {
    const w = setUp(diffOfKinds(['m', 'a']));
    w.comparison = { ...w.comparison, filter: 'm' };
    w.review.handleToggleMark('[0]', 'ok');
    w.review.handleJumpNextUnjudged();
    expect(w.comparison).toMatchObject({ activeChangeIdx: 1, filter: 'all' });
  });
});

describe('copy summary', () => {
  it('compiles with the current marks and copies the summary', async () => {
    const w = setUp(diffOfKinds(['m']));
    w.review.handleToggleMark('[0]', 'doubt');
    await w.review.handleCopySummary();
    expect(w.compiled).toMatchObject([{ marks: { '[0]': 'doubt' } }]);
    expect(w.clipboard).toEqual([`summary of ${REPORT.title}`]);
    expect(w.toasts).toEqual([TEXT.copied]);
  });

  it('a refused clipboard says so', async () => {
    const w = setUp(diffOfKinds(['m']), { clipboard: () => Promise.reject(new Error('NotAllowedError')) });
    await w.review.handleCopySummary();
    expect(w.toasts).toEqual(['当前环境不允许访问剪贴板']);
  });
});

describe('export', () => {
  it('desktop: the save dialog with the name and one filter, then the host writes the text', async () => {
    const w = setUp(diffOfKinds(['m']));
    await w.review.exportReport('html');
    expect(w.target.saveDialog).toHaveBeenCalledWith({
      defaultName: '审阅报告 · a.md ⇄ b.md.html',
      filter: { name: 'HTML', extensions: ['html'] },
    });
    expect(w.target.writeTextFile).toHaveBeenCalledWith('/chosen/report', '<html --surface:#fff>');
    expect(w.target.download).not.toHaveBeenCalled();
    expect(w.toasts).toEqual(['已导出审阅报告']);
  });

  it('desktop: cancelling the dialog writes nothing and shows nothing', async () => {
    const w = setUp(diffOfKinds(['m']), { target: { saveDialog: vi.fn(async () => null) } });
    await w.review.exportReport('md');
    expect(w.target.saveDialog).toHaveBeenCalledWith({
      defaultName: '审阅报告 · a.md ⇄ b.md.md',
      filter: { name: 'Markdown', extensions: ['md'] },
    });
    expect(w.target.writeTextFile).not.toHaveBeenCalled();
    expect(w.toasts).toEqual([]);
  });

  it('a failed write shows its message after "导出失败 · "', async () => {
    const w = setUp(diffOfKinds(['m']), {
      target: { writeTextFile: vi.fn(() => Promise.reject('无法写入文件：Permission denied (os error 13)')) },
    });
    await w.review.exportReport('md');
    expect(w.toasts).toEqual(['导出失败 · 无法写入文件：Permission denied (os error 13)']);
  });

  it('without the host: a typed download under the file name', async () => {
    const w = setUp(diffOfKinds(['m']), { target: { desktop: () => false } });
    await w.review.exportReport('md');
    expect(w.target.download).toHaveBeenCalledWith(
      '审阅报告 · a.md ⇄ b.md.md',
      '# md\n',
      'text/markdown;charset=utf-8',
    );
    expect(w.target.saveDialog).not.toHaveBeenCalled();
    expect(w.toasts).toEqual(['已导出审阅报告']);
  });
});

describe('while page pairs await their visual check', () => {
  it('copying and exporting do nothing until the checks are done', async () => {
    const w = setUp(diffOfKinds(['m']));
    const seen: boolean[] = [];
    w.review.subscribe(() => seen.push(w.review.reportPending));
    w.review.setReportPending(true);
    w.review.setReportPending(true);
    await w.review.handleCopySummary();
    await w.review.exportReport('md');
    expect(w.compiled).toEqual([]);
    expect(w.toasts).toEqual([]);
    w.review.setReportPending(false);
    await w.review.exportReport('md');
    expect(w.toasts).toEqual(['已导出审阅报告']);
    expect(seen).toEqual([true, false]);
  });
});
