// The window's `review` object: the marks (kept for the window's lifetime, across comparisons;
// every key embeds version ids, so marks never attach to another comparison), the jump to the
// next unjudged change, and the report leaving the window as a copied summary or a saved file.
import { messageOf } from '../intake/messages';
import { jumpToChange, type Comparison } from '../workspace/comparison';
import type { PairDiff } from '../workspace/engineTypes';
import type { ReviewCore } from './core';
import { nextUnjudged, toggleMark, type Judged } from './marks';
import { reportComparison, type ReportSources } from './reportInput';
import { saveReport, type SaveTarget } from './saving';
import type { Mark, Marks, Report, ReportFormat } from './types';

export const TEXT = {
  copied: '已复制审阅摘要',
  clipboardDenied: '当前环境不允许访问剪贴板',
  exported: '已导出审阅报告',
  exportFailed: '导出失败 · ',
} as const;

export interface ReviewState {
  marks: Marks;
  // True while some page pair of the shown comparison still awaits its visual check: the
  // report waits for it (copying and exporting do nothing until then).
  reportPending: boolean;
}

export interface ReviewHost {
  comparison(): Comparison | null;
  // The pair diff as far as it has arrived (null while computing).
  pairDiffNow(c: Comparison): PairDiff | null;
  // The answers a report lists, awaited when still being computed.
  sources(c: Comparison): Promise<ReportSources>;
  update(change: (c: Comparison) => Comparison): void;
  showToast(text: string): void;
}

export interface ReviewEnv {
  writeClipboard(text: string): Promise<void>;
  themeVars(): string;
  target: SaveTarget;
  // Adds the cached model notes (item explanations, the overview's summary) to a report.
  addModelNotes?(report: Report, c: Comparison, sources: ReportSources): Promise<void>;
}

export class Review {
  private state: ReviewState = { marks: {}, reportPending: false };
  private readonly listeners = new Set<() => void>();

  constructor(
    private readonly host: ReviewHost,
    private readonly core: ReviewCore,
    private readonly env: ReviewEnv,
  ) {}

  getState = (): ReviewState => this.state;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  get marks(): Marks {
    return this.state.marks;
  }

  get reportPending(): boolean {
    return this.state.reportPending;
  }

  setReportPending = (pending: boolean): void => {
    if (pending !== this.state.reportPending) this.set({ reportPending: pending });
  };

  handleToggleMark = (key: string, mark: Mark): void => {
    this.set({ marks: toggleMark(this.state.marks, key, mark) });
  };

  handleJumpNextUnjudged = (): void => {
    const c = this.host.comparison();
    const diff = c && this.host.pairDiffNow(c);
    if (!c || !diff) return;
    const keys = diff.changes.map((change) => change.sig);
    const index = nextUnjudged(keys, c.activeChangeIdx, this.state.marks);
    if (index === null) return;
    this.host.update((s) => jumpToChange(s, index, diff, true));
  };

  handleCopySummary = async (): Promise<void> => {
    if (this.state.reportPending) return;
    let text: string;
    try {
      text = await this.core.renderSummary(await this.compile());
    } catch (error) {
      this.host.showToast(messageOf(error));
      return;
    }
    try {
      await this.env.writeClipboard(text);
    } catch {
      this.host.showToast(TEXT.clipboardDenied);
      return;
    }
    this.host.showToast(TEXT.copied);
  };

  exportReport = async (format: ReportFormat): Promise<void> => {
    if (this.state.reportPending) return;
    try {
      const { report, c, sources } = await this.compileWithSources();
      await this.env.addModelNotes?.(report, c, sources);
      const saved = await saveReport(report, format, this.core, this.env.themeVars, this.env.target);
      if (saved) this.host.showToast(TEXT.exported);
    } catch (error) {
      this.host.showToast(TEXT.exportFailed + messageOf(error));
    }
  };

  // The judged counts the sidebar shows: the core's count over the report that these sources
  // and the current marks make, so the sidebar and every report say the same.
  judgedFor = (c: Comparison, sources: ReportSources): Promise<Judged> =>
    this.core.countReportMarks(reportComparison(c, sources), this.state.marks);

  private async compile(): Promise<Report> {
    return (await this.compileWithSources()).report;
  }

  private async compileWithSources(): Promise<{ report: Report; c: Comparison; sources: ReportSources }> {
    const c = this.host.comparison();
    if (!c) throw new Error('没有正在进行的比较');
    const sources = await this.host.sources(c);
    return {
      report: await this.core.compileReport(reportComparison(c, sources), this.state.marks),
      c,
      sources,
    };
  }

  private set(patch: Partial<ReviewState>): void {
    this.state = { ...this.state, ...patch };
    for (const listener of [...this.listeners]) listener();
  }
}
