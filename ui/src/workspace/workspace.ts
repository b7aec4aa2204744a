// The compare screen's controller: applies the `comparison` operations to the window's state,
// asks the core for the diffs they need (cached per input), and shows their toasts. The
// window owns the state; this only reads and replaces it.
import type { Version } from '../intake/types';
import {
  activeFamily,
  applyOverviewJump,
  baseVer,
  currentMode,
  selectSheet,
  EXACT_AGAIN_TOAST,
  NO_OPTIONS,
  replaceVersion,
  setRerunning,
  swapSides,
  SWAP_TOAST,
  type CompareOptions,
  type Comparison,
} from './comparison';
import { CoreCache } from './coreCache';
import { readPdfPage, replaceHeldPage } from '../pages/core';
import { comparePages } from './heldPages';
import { applyRerun, canRerun, rerunKey } from '../pages/rerun';
import { VisualChecks, type VisualProgress } from '../visual/visualCheck';
import type { PageComparisonRecord, PagePair, PageRecord } from '../pages/types';
import {
  overviewInput,
  pageInput,
  pairInput,
  pairKey,
  sheetSideId,
  sheetTextInput,
  workbookInput,
  type ImageInput,
  type OverviewInput,
  type PageInput,
  type PairInput,
  type SheetTextInput,
  type WorkbookInput,
} from './derived';
import { forgetHeld, type WorkspaceEngine } from './engine';
import type { ImageStats, Overview, OverviewRow, PairDiff, Redline } from './engineTypes';
import { stepChange, type Derived } from './stepping';
import { carrySelection, ROWS_PER_PAGE, type Carried } from './workbookNav';
import type { RowsPage, SheetComparison, SheetTextDiff, WorkbookComparison } from './workbookTypes';

const rowsPageKey = (input: WorkbookInput, sheet: number, changedOnly: boolean, page: number) =>
  JSON.stringify([input.key, sheet, changedOnly, page]);

// The sheet shown and its current change, as the state has it or, for a comparison computed
// since, as the earlier selection carries over into it.
export interface SheetNow {
  input: WorkbookInput;
  sheets: SheetComparison[];
  // The index of `sheet` in `sheets` (−1 without one).
  sheetIndex: number;
  sheet: SheetComparison | null;
  change: number;
  // The state does not hold this selection yet (adoptWorkbook will write it).
  carried: boolean;
}

export interface WorkspaceHost {
  comparison(): Comparison | null;
  setComparison(next: Comparison): void;
  showToast(text: string): void;
}

export class Workspace {
  private readonly pairs = new CoreCache<PairDiff>();
  private readonly overviews = new CoreCache<Overview>(8);
  private readonly redlines = new CoreCache<Redline>(8);
  // Few: a difference picture is held by the core for as long as the window keeps its path.
  private readonly images = new CoreCache<ImageStats>(4);
  // The core keeps the comparisons themselves; these are their summaries and the pages shown.
  private readonly workbooks = new CoreCache<WorkbookComparison>(8);
  private readonly rowPages = new CoreCache<RowsPage>(32);
  // A comparison's token as asked for again after the core dropped it, by input key.
  private readonly tokens = new Map<string, string>();
  private readonly sheetTexts = new CoreCache<SheetTextDiff>(16);
  private readonly pageComparisons = new CoreCache<PageComparisonRecord>(4);
  private readonly pageDiffs = new CoreCache<PairDiff>(32);
  private readonly visualRecords = new CoreCache<PageComparisonRecord>(4);
  private latestVisual: {
    inputKey: string;
    check: string;
    done: number;
    key: string;
    record: PageComparisonRecord;
  } | null = null;
  // The window's visual check of PDF page pairs (one at a time).
  readonly visualChecks = new VisualChecks();
  // Each overview jump gets a number; an answer for an older one is dropped.
  private jumpSerial = 0;

  constructor(
    private readonly host: WorkspaceHost,
    readonly engine: WorkspaceEngine,
  ) {}

  pair(input: PairInput): Promise<PairDiff> {
    return this.pairs.get(input.key, () => this.engine.alignVersions(input.left, input.right, input.options));
  }

  overview(input: OverviewInput): Promise<Overview> {
    return this.overviews.get(input.key, () => this.engine.buildOverview(input.versions, input.baseId));
  }

  redline(input: PairInput, diff: PairDiff): Promise<Redline> {
    return this.redlines.get(input.key, () =>
      this.engine.buildRedlineBlocks(input.key, input.left, input.right, diff),
    );
  }

  compareImages(input: ImageInput): Promise<ImageStats> {
    return this.images.get(input.key, () => this.engine.compareImages(input.left, input.right, input.diff));
  }

  peekImages(input: ImageInput): ImageStats | undefined {
    return this.images.peek(input.key);
  }

  workbook(input: WorkbookInput): Promise<WorkbookComparison> {
    return this.workbooks.get(input.key, () =>
      this.engine.compareWorkbooks(input.left, input.right, input.byAddress, input.options),
    );
  }

  pages(input: PageInput): Promise<PageComparisonRecord> {
    return this.pageComparisons.get(input.key, () => comparePages(input.left, input.right, input.options));
  }

  // The page comparison with the visual check's results so far merged in (PDF pairs). The
  // newest answer for the input is what the views and the report show (shownPages).
  visualPages(input: PageInput, progress: VisualProgress): Promise<PageComparisonRecord> {
    const key = visualKey(input, progress);
    return this.visualRecords.get(key, async () => {
      const record = await comparePages(input.left, input.right, input.options, progress.results);
      const latest = this.latestVisual;
      const newer =
        latest?.inputKey !== input.key || latest.check !== progress.check || latest.done <= progress.done;
      if (newer)
        this.latestVisual = { inputKey: input.key, check: progress.check, done: progress.done, key, record };
      return record;
    });
  }

  peekVisualPages(input: PageInput, progress: VisualProgress): PageComparisonRecord | undefined {
    return this.visualRecords.peek(visualKey(input, progress));
  }

  // The record the views show: with the visual check's results when there are any for the
  // input, else the text comparison.
  shownPages(input: PageInput): PageComparisonRecord | undefined {
    const latest = this.latestVisual;
    if (latest?.inputKey === input.key) return latest.record;
    return this.pageComparisons.peek(input.key);
  }

  // Whether the report must still wait for the visual check of this input: its check runs, or
  // its final results are not merged into the shown record yet.
  visualBusy(input: PageInput, progress: VisualProgress | null): boolean {
    if (!progress) return false;
    return !progress.finished || this.latestVisual?.key !== visualKey(input, progress);
  }

  peekPages(input: PageInput): PageComparisonRecord | undefined {
    return this.pageComparisons.peek(input.key);
  }

  // The line diff of one page pair's texts; each side is named by its version and page.
  pageDiff(input: PageInput, pair: PagePair): Promise<PairDiff> {
    return this.pageDiffs.get(pageDiffKey(input, pair), () =>
      this.engine.alignSheetTexts(
        pageSide(pair, 'A', pair.before?.lines),
        pageSide(pair, 'B', pair.after?.lines),
        input.options ?? NO_OPTIONS,
      ),
    );
  }

  peekPageDiff(input: PageInput, pair: PagePair): PairDiff | undefined {
    return this.pageDiffs.peek(pageDiffKey(input, pair));
  }

  peekWorkbook(input: WorkbookInput): WorkbookComparison | undefined {
    return this.workbooks.peek(input.key);
  }

  // A call on the comparison the core keeps for `input`; when the core has dropped it, the
  // comparison is asked for again (the same result, a new token) and the call repeated once.
  private async onKept<T>(input: WorkbookInput, call: (token: string) => Promise<T | null>): Promise<T> {
    const book = await this.workbook(input);
    const answer = await call(this.tokens.get(input.key) ?? book.comparison);
    if (answer !== null) return answer;
    const again = await this.engine.compareWorkbooks(input.left, input.right, input.byAddress, input.options);
    this.tokens.set(input.key, again.comparison);
    const retried = await call(again.comparison);
    if (retried === null) throw '表格比较结果已释放，请重新比较';
    return retried;
  }

  // One page of a sheet's listed rows.
  rowsPage(input: WorkbookInput, sheet: number, changedOnly: boolean, page: number): Promise<RowsPage> {
    return this.rowPages.get(rowsPageKey(input, sheet, changedOnly, page), () =>
      this.onKept(input, (token) =>
        this.engine.sheetRows(token, sheet, page * ROWS_PER_PAGE, ROWS_PER_PAGE, changedOnly),
      ),
    );
  }

  peekRowsPage(
    input: WorkbookInput,
    sheet: number,
    changedOnly: boolean,
    page: number,
  ): RowsPage | undefined {
    return this.rowPages.peek(rowsPageKey(input, sheet, changedOnly, page));
  }

  // Find hits over every sheet, as the core answers them (five numbers a hit).
  findCells(input: WorkbookInput, query: string, changedOnly: boolean): Promise<number[]> {
    return this.onKept(input, (token) => this.engine.findSheetCells(token, query, changedOnly));
  }

  // The two texts of one sheet pair, diffed as lines.
  sheetText(input: SheetTextInput): Promise<SheetTextDiff> {
    return this.sheetTexts.get(input.key, async () => {
      const [leftLines, rightLines] = await Promise.all([
        this.engine.sheetToLines(input.left, input.leftSheet),
        this.engine.sheetToLines(input.right, input.rightSheet),
      ]);
      const diff = await this.engine.alignSheetTexts(
        { id: sheetSideId(input.left, input.leftSheet), lines: leftLines },
        { id: sheetSideId(input.right, input.rightSheet), lines: rightLines },
        input.options,
      );
      return { ...diff, leftLines, rightLines };
    });
  }

  peekSheetText(input: SheetTextInput): SheetTextDiff | undefined {
    return this.sheetTexts.peek(input.key);
  }

  sheetNow(c: Comparison): SheetNow | null {
    const input = workbookInput(c);
    const sheets = input && this.workbooks.peek(input.key)?.sheets;
    if (!input || !sheets) return null;
    let chosen: Carried;
    const carried = c.sheet?.of !== input.key;
    if (!carried) chosen = { name: c.sheet!.name, change: c.activeChangeIdx };
    else {
      const previous = c.sheet && {
        selection: c.sheet,
        sheets: this.workbooks.peek(c.sheet.of)?.sheets ?? null,
        change: c.activeChangeIdx,
      };
      chosen = carrySelection(previous, { leftId: input.left.id, rightId: input.right.id, sheets });
    }
    const sheet = sheets.find((s) => s.name === chosen.name) ?? sheets[0] ?? null;
    const count = sheet?.changes.length ?? 0;
    const sheetIndex = sheet ? sheets.indexOf(sheet) : -1;
    return {
      input,
      sheets,
      sheetIndex,
      sheet,
      change: Math.max(0, Math.min(chosen.change, count - 1)),
      carried,
    };
  }

  // Writes the carried selection into the state once the comparison it belongs to is at hand.
  adoptWorkbook = (): void => {
    this.update((c) => {
      const now = this.sheetNow(c);
      if (!now?.carried || !now.sheet) return c;
      const { input } = now;
      return selectSheet(
        c,
        { of: input.key, leftId: input.left.id, rightId: input.right.id, name: now.sheet.name },
        now.change,
      );
    });
  };

  chooseSheet = (name: string, change = 0): void => {
    this.update((c) => {
      const input = workbookInput(c);
      if (!input) return c;
      return selectSheet(c, { of: input.key, leftId: input.left.id, rightId: input.right.id, name }, change);
    });
  };

  // A find hit on another sheet brings that sheet up at its first change; on the shown sheet
  // nothing changes.
  showSheet = (name: string): void => {
    const c = this.host.comparison();
    if (c && this.sheetNow(c)?.sheet?.name !== name) this.chooseSheet(name);
  };

  // A click on a changed cell: it becomes current without a flash.
  chooseCell = (index: number): void => {
    this.update((c) => {
      const now = this.sheetNow(c);
      if (!now?.sheet) return c;
      const { input } = now;
      const sheet = { of: input.key, leftId: input.left.id, rightId: input.right.id, name: now.sheet.name };
      return { ...c, sheet, activeChangeIdx: index };
    });
  };

  // The plain table view's diff: the current sheet's two texts.
  private sheetTextNow(c: Comparison): PairDiff | null {
    const now = this.sheetNow(c);
    if (!now?.sheet) return null;
    return this.sheetTexts.peek(sheetTextInput(now.input, now.sheet).key) ?? null;
  }

  // The answers already at hand for a state; what is still being computed reads as null.
  derivedNow(c: Comparison): Derived {
    if (activeFamily(c) === 'table') {
      const plain = currentMode(c) === 'plain';
      const now = this.sheetNow(c);
      return {
        pairDiff: plain ? this.sheetTextNow(c) : null,
        overview: null,
        sheet: plain ? null : (now?.sheet ?? null),
      };
    }
    const gin = pageInput(c);
    if (gin) return { pairDiff: null, overview: null, pages: this.shownPages(gin) ?? null };
    const pin = pairInput(c);
    const oin = overviewInput(c);
    return {
      pairDiff: (pin && this.pairs.peek(pin.key)) ?? null,
      overview: (oin && this.overviews.peek(oin.key)) ?? null,
    };
  }

  peekPair(input: PairInput): PairDiff | undefined {
    return this.pairs.peek(input.key);
  }

  peekOverview(input: OverviewInput): Overview | undefined {
    return this.overviews.peek(input.key);
  }

  peekRedline(key: string): Redline | undefined {
    return this.redlines.peek(key);
  }

  update = (change: (c: Comparison) => Comparison): void => {
    const current = this.host.comparison();
    if (!current) return;
    const next = change(current);
    if (next !== current) this.host.setComparison(next);
  };

  stepChange = (delta: 1 | -1): void => {
    this.update((c) => stepChange(c, this.derivedNow(c), delta));
  };

  // `pdfRerun`: one PDF page read again, recognition included. At most one run per page; the
  // result replaces the version only while it is still compared, and a run that found less
  // than before keeps the old page.
  isRerunning(c: Comparison, versionId: string, page: number): boolean {
    return c.rerunning.includes(rerunKey(versionId, page));
  }

  rerun = async (versionId: string, page: number): Promise<void> => {
    const c = this.host.comparison();
    const version = c?.versions.find((v) => v.id === versionId);
    const record = (version?.pages as PageRecord[] | undefined)?.[page];
    if (!c || !canRerun(version, record) || this.isRerunning(c, versionId, page)) return;
    const key = rerunKey(versionId, page);
    this.update((s) => setRerunning(s, key, true));
    const stillCompared = () => this.host.comparison()?.versions.find((v) => v.id === versionId);
    try {
      const result = await readPdfPage(versionId, page);
      const current = stillCompared();
      if (!current) return;
      const outcome = applyRerun(current, page, result);
      if ('kept' in outcome) {
        this.host.showToast(outcome.kept);
        return;
      }
      // The core's held page first, so the comparison the new record starts sees the new page;
      // should the core refuse, the version's pages travel in full from now on.
      await replaceHeldPage(versionId, page, result.page).catch(() => forgetHeld(versionId));
      if (!stillCompared()) return;
      // Applied to the version as it is now (another page's re-run may have landed meanwhile).
      this.update((s) => {
        const now = s.versions.find((v) => v.id === versionId);
        const applied = now && applyRerun(now, page, result);
        return applied && 'version' in applied ? replaceVersion(s, applied.version) : s;
      });
      this.host.showToast(outcome.toast);
    } catch (error) {
      if (stillCompared()) this.host.showToast(String(error));
    } finally {
      this.update((s) => setRerunning(s, key, false));
    }
  };

  swap = (): void => {
    this.update(swapSides);
    this.host.showToast(SWAP_TOAST);
  };

  // Opens the base ↔ version pair, at the change an overview row maps to when one is given.
  jumpFromOverview = async (versionId: string, row?: OverviewRow): Promise<void> => {
    const c = this.host.comparison();
    if (!c) return;
    const base = baseVer(c);
    const target = c.versions.find((v) => v.id === versionId);
    if (!base || !target) return;
    const serial = ++this.jumpSerial;
    let changeIdx = 0;
    let optionsOff = false;
    if (row) {
      try {
        changeIdx = (await this.mapRow(base, target, row, c.options)) ?? -1;
        if (changeIdx < 0 && (c.options.ignoreSpace || c.options.ignoreCase)) {
          changeIdx = (await this.mapRow(base, target, row, NO_OPTIONS)) ?? -1;
          optionsOff = changeIdx >= 0;
        }
      } catch (error) {
        this.host.showToast(String(error));
        return;
      }
      if (changeIdx < 0) return;
    }
    if (serial !== this.jumpSerial) return;
    const jump = { baseId: base.id, targetId: target.id, changeIdx, rowKey: row?.key ?? null, optionsOff };
    this.update((current) => applyOverviewJump(current, jump));
    if (optionsOff) this.host.showToast(EXACT_AGAIN_TOAST);
  };

  private async mapRow(
    base: Version,
    target: Version,
    row: OverviewRow,
    options: CompareOptions,
  ): Promise<number | null> {
    const key = pairKey(base, target, options);
    const diff = await this.pairs.get(key, () => this.engine.alignVersions(base, target, options));
    return this.engine.findPairChange(row, target.id, diff);
  }
}

const visualKey = (input: PageInput, progress: VisualProgress) =>
  JSON.stringify([input.key, progress.check, progress.done, progress.finished]);

const pageDiffKey = (input: PageInput, pair: PagePair) => JSON.stringify([input.key, pair.key]);

// One page's lines as a diff side: the id is the page pair's key (which holds both version ids
// and page indices) and the side's letter, so change keys made from it never meet another page's
// and match the redline of the same pages.
const pageSide = (pair: PagePair, side: 'A' | 'B', lines: string[] | undefined) => ({
  id: `${pair.key}/${side}`,
  lines: lines ?? [],
});

export { pairInput, overviewInput };
