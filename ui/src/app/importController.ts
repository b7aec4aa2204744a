// The import controller behind the home screen: it stages files and folders in the slots,
// applies imports strictly in the order they started, reports failures once, and starts the
// comparison (or the folder comparison) when the slots hold a valid pair.
//
// Imports belong to a batch; `reset` starts a new one, and imports of an older batch that
// finish later change nothing and report nothing. While an import error is shown the batch
// awaits dismissal and nothing starts automatically.
import type { ClipboardAccess } from '../intake/clipboard';
import { readSystemClipboard } from '../intake/clipboard';
import {
  candidatesFromFiles,
  candidatesFromPaths,
  pastedTextCandidate,
  type FileLike,
} from '../intake/candidates';
import type { IntakeCore } from '../intake/core';
import { letterAt } from '../intake/letters';
import { MSG, messageOf } from '../intake/messages';
import { releaseItems, stageAndRead } from '../intake/stageAndRead';
import { checkStage, fileItems, placeItems, removeSlot, swapAB, targetIndex } from '../intake/staging';
import { reopenEntry } from '../recent/reopen';
import type { RecentEntry } from '../recent/entry';
import type { StartRequest } from '../workspace/comparison';
import {
  EMPTY_STAGE,
  type Candidate,
  type FileStub,
  type FolderSource,
  type Stage,
  type StagedItem,
  type Screen,
  type Target,
  type Version,
} from '../intake/types';

export interface ImportState {
  stage: Stage;
  busy: boolean;
  ocrProgress: string | null;
  // The stage check's message for the current stage, kept live.
  error: string | null;
}

// What the controller needs from the window around it.
export interface ControllerHost {
  view(): Screen;
  dialogOpen(): boolean;
  comparisonVersions(): readonly Version[];
  startCompareWith(versions: Version[], request?: StartRequest): unknown;
  appendVersions(versions: Version[]): void;
  openFolderPair(pair: [FolderSource, FolderSource]): void;
  leaveFolderView(): void;
  showError(message: string): void;
}

export interface DialogOptions {
  directory: boolean;
  filter?: { name: string; extensions: string[] };
}

// Where files are picked: the host's dialogs by path, or (without the host) a file input.
export interface Pickers {
  openPaths(options: DialogOptions): Promise<string[] | null>;
  pickFiles?(accept: string): Promise<FileLike[]>;
  clipboard(): ClipboardAccess | undefined;
}

interface Batch {
  tail: Promise<void>;
  pending: number;
  awaitingDismissal: boolean;
  // A recent entry is being reopened: imports started meanwhile are ignored.
  reopening: boolean;
  // Aborted when the batch is left: its reads still running are given up.
  abandon: AbortController;
}

const newBatch = (): Batch => ({
  tail: Promise.resolve(),
  pending: 0,
  awaitingDismissal: false,
  reopening: false,
  abandon: new AbortController(),
});

export class ImportController {
  private state: ImportState = { stage: EMPTY_STAGE, busy: false, ocrProgress: null, error: null };
  private readonly listeners = new Set<() => void>();
  private batch = newBatch();
  private applying: object | null = null;
  private errorGeneration = 0;

  constructor(
    private readonly core: IntakeCore,
    private readonly host: ControllerHost,
    private readonly pickers: Pickers,
    private readonly desktop: () => boolean = () => true,
  ) {}

  getState = (): ImportState => this.state;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  // The import that a file dialog (or file input) produces for `target`.
  openFiles(target: Target = 'next'): Promise<void> {
    return this.startImport(target, async () => {
      const reference = this.referenceFor(target);
      const extensions = reference ? await this.core.pickerExtensions(reference) : [];
      if (this.pickers.pickFiles) {
        const accept = extensions.map((ext) => `.${ext}`).join(',');
        return candidatesFromFiles(this.core, await this.pickers.pickFiles(accept));
      }
      const filter =
        reference && extensions.length > 0 ? { name: reference.formatLabel, extensions } : undefined;
      const paths = await this.pickers.openPaths({ directory: false, filter });
      return paths ? candidatesFromPaths(this.core, paths) : [];
    });
  }

  openFolder(target: Target = 'next'): Promise<void> {
    return this.startImport(target, async () => {
      const paths = await this.pickers.openPaths({ directory: true });
      return paths ? candidatesFromPaths(this.core, paths) : [];
    });
  }

  // A drop of absolute paths delivered by the host, already routed to a target.
  dropPaths(paths: readonly string[], target: Target): Promise<void> {
    if (this.host.view() === 'folder' || this.host.dialogOpen()) return Promise.resolve();
    return this.startImport(target, () => candidatesFromPaths(this.core, paths));
  }

  // File objects dropped or chosen without the host.
  dropFiles(files: readonly FileLike[], target: Target): Promise<void> {
    return this.startImport(target, () => candidatesFromFiles(this.core, files));
  }

  // Files from a paste event win over its text; called with neither, the system clipboard
  // is read.
  paste(text?: string, files: readonly FileLike[] = []): Promise<void> {
    if (this.host.view() === 'folder') return Promise.resolve();
    const letter = this.pasteLetter();
    return this.startImport('next', async () => {
      if (files.length > 0) return candidatesFromFiles(this.core, files);
      if (text !== undefined) return [await pastedTextCandidate(this.core, text, letter)];
      const pick = await readSystemClipboard(this.pickers.clipboard());
      if (pick.kind === 'text') {
        const clipped = await pick.text().catch(() => Promise.reject(new Error(MSG.clipboardUnreadable)));
        return [await pastedTextCandidate(this.core, clipped, letter)];
      }
      const loaded = await Promise.all(
        pick.files.map(async (file) => ({ ...file, data: await file.blob() })),
      ).catch(() => Promise.reject(new Error(MSG.clipboardUnreadable)));
      return candidatesFromFiles(
        this.core,
        loaded.map(({ name, type, data }) => ({ name, type, arrayBuffer: () => data.arrayBuffer() })),
      );
    });
  }

  clear(index: number): void {
    this.setStage(removeSlot(this.state.stage, index));
    if (!this.batch.awaitingDismissal) void this.autoStart();
  }

  swap(): void {
    this.setStage(swapAB(this.state.stage));
  }

  // "继续比较": check the stage and start whatever is ready.
  resume(): Promise<void> {
    return this.autoStart();
  }

  reset(stage: Stage = EMPTY_STAGE): void {
    this.batch.abandon.abort();
    this.batch = newBatch();
    this.applying = null;
    this.update({ busy: false, ocrProgress: null });
    this.setStage(stage);
  }

  dismissError(): Promise<void> {
    this.batch.awaitingDismissal = false;
    if (this.host.view() === 'home' && this.batch.pending === 0) return this.autoStart();
    return Promise.resolve();
  }

  // Reads a recent entry's paths again and starts its comparison, alone in the batch; a
  // failure goes to the import error dialog and changes nothing else.
  async reopen(entry: RecentEntry): Promise<void> {
    const batch = this.batch;
    if (this.state.busy || batch.pending > 0) return;
    batch.reopening = true;
    batch.pending += 1;
    this.update({ busy: true });
    try {
      await reopenEntry(entry, {
        core: this.core,
        desktop: this.desktop(),
        progress: (text) => {
          if (this.batch === batch) this.update({ ocrProgress: text });
        },
        signal: batch.abandon.signal,
        startCompareWith: (versions, request) => this.host.startCompareWith(versions, request),
        openFolderPair: (pair) => this.host.openFolderPair(pair),
        clearStage: () => this.setStage(EMPTY_STAGE),
      });
    } catch (error) {
      if (this.batch === batch) this.host.showError(messageOf(error));
    } finally {
      batch.reopening = false;
      if (this.batch === batch) {
        batch.pending = 0;
        this.update({ busy: false, ocrProgress: null });
      }
    }
  }

  private startImport(target: Target, producer: () => Promise<Candidate[]>): Promise<void> {
    const batch = this.batch;
    if (batch.reopening) return Promise.resolve();
    const append = this.host.view() === 'compare';
    batch.pending += 1;
    this.update({ busy: true });
    // The producer starts at once (a dialog opens now), but is applied in start order.
    let produced: Promise<Candidate[]>;
    try {
      produced = producer();
    } catch (error) {
      produced = Promise.reject(error);
    }
    produced.catch(() => undefined);
    const applied = batch.tail.then(() => this.apply(batch, target, produced, append));
    batch.tail = applied.then(() => this.finish(batch, append));
    return batch.tail;
  }

  private async apply(batch: Batch, target: Target, produced: Promise<Candidate[]>, append: boolean) {
    if (batch !== this.batch) return;
    const token = {};
    this.applying = token;
    const progress = (text: string | null) => {
      if (this.batch === batch && this.applying === token) this.update({ ocrProgress: text });
    };
    try {
      const candidates = await produced;
      if (candidates.length === 0 || batch !== this.batch) return;
      const base = append ? fileItems(this.host.comparisonVersions()) : this.state.stage;
      const items = await stageAndRead(
        this.core,
        base,
        target,
        candidates,
        progress,
        append,
        batch.abandon.signal,
      );
      if (batch !== this.batch) {
        releaseItems(this.core, items);
        return;
      }
      this.place(items, target, append);
    } catch (error) {
      if (batch !== this.batch) return;
      batch.awaitingDismissal = true;
      this.host.showError(messageOf(error));
    } finally {
      if (this.applying === token) this.applying = null;
    }
  }

  private place(items: StagedItem[], target: Target, append: boolean): void {
    if (append) {
      this.host.appendVersions(items.flatMap((item) => (item.kind === 'file' ? [item.value] : [])));
      return;
    }
    const stage = placeItems(this.state.stage, items, target);
    if (this.host.view() === 'folder') this.host.leaveFolderView();
    this.setStage(stage);
  }

  private finish(batch: Batch, append: boolean): Promise<void> | void {
    if (batch !== this.batch) return;
    batch.pending -= 1;
    if (batch.pending > 0) return;
    this.update({ busy: false, ocrProgress: null });
    if (!batch.awaitingDismissal && !append) return this.autoStart();
  }

  // Starts what the current stage is ready for; a stage that changes meanwhile is left to
  // the check its own change runs.
  private async autoStart(): Promise<void> {
    const { stage } = this.state;
    const batch = this.batch;
    let check;
    try {
      check = await checkStage(stage, (items) => this.core.checkSameFamily(items));
    } catch {
      return;
    }
    if (this.state.stage !== stage || this.batch !== batch) return;
    if (check.kind === 'files') this.host.startCompareWith(check.versions);
    if (check.kind === 'folders') {
      this.host.openFolderPair(check.pair);
      this.setStage(EMPTY_STAGE);
    }
  }

  // The file the picker filter is named after: the first file outside the target slot.
  private referenceFor(target: Target): FileStub | null {
    if (this.host.view() === 'compare') return this.host.comparisonVersions()[0] ?? null;
    const skip = targetIndex(this.state.stage, target);
    const found = this.state.stage.find((slot, i) => i !== skip && slot?.kind === 'file');
    return found?.kind === 'file' ? found.value : null;
  }

  private pasteLetter(): string {
    if (this.host.view() === 'compare') return letterAt(this.host.comparisonVersions().length);
    return letterAt(targetIndex(this.state.stage, 'next'));
  }

  private setStage(stage: Stage): void {
    this.update({ stage });
    const generation = ++this.errorGeneration;
    checkStage(stage, (items) => this.core.checkSameFamily(items)).then(
      (check) => {
        if (generation === this.errorGeneration)
          this.update({ error: check.kind === 'error' ? check.message : null });
      },
      () => undefined,
    );
  }

  private update(patch: Partial<ImportState>): void {
    this.state = { ...this.state, ...patch };
    for (const listener of [...this.listeners]) listener();
  }
}
