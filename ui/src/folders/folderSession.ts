// The folder screen's state for one folder pair: the comparison's rows (or its error), the
// "只看改动" switch, the page, the saved scroll position, and opening a file pair.
//
// A session lives as long as its folder screen, including while a pair opened from it is being
// compared. Answers that arrive after a newer comparison started, or while the session is
// stopped, change nothing; a pair that finishes reading after the folder screen was left is
// released instead of started.
import type { FileStub, FolderSource, Version } from '../intake/types';
import { messageOf } from '../intake/messages';
import { clampPage, FOLDER_TEXT, joinPath, visibleRows } from './folderList';
import type { FolderEntry } from './types';

export interface FolderCore {
  compareFolders(left: string, right: string): Promise<FolderEntry[]>;
  readVersionPath(path: string): Promise<Version>;
  checkSameFamily(items: FileStub[]): Promise<string | null>;
  releaseVersions(ids: string[]): Promise<unknown>;
}

// What the session needs from the window around it.
export interface FolderHost {
  // The folder screen is the one showing (not left for home or a comparison).
  folderShowing(): boolean;
  startCompareWith(versions: Version[]): void | Promise<void>;
  showError(message: string): void;
}

export interface FolderState {
  rows: readonly FolderEntry[] | null;
  comparing: boolean;
  error: string | null;
  onlyChanges: boolean;
  page: number;
  // The path of the pair being opened; every pair button is disabled meanwhile.
  opening: string | null;
  scrollTop: number;
}

export const INITIAL_FOLDER_STATE: FolderState = {
  rows: null,
  comparing: false,
  error: null,
  onlyChanges: true,
  page: 1,
  opening: null,
  scrollTop: 0,
};

export class FolderSession {
  private state: FolderState = INITIAL_FOLDER_STATE;
  private readonly listeners = new Set<() => void>();
  private generation = 0;
  private stopped = false;

  constructor(
    readonly pair: readonly [FolderSource, FolderSource],
    private readonly core: FolderCore,
    private readonly host: FolderHost,
  ) {}

  getState = (): FolderState => this.state;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  // Shows rows supplied with the pair (a reopened comparison) or compares afresh. Starting
  // again after a stop keeps what the session already has.
  start(initialRows?: readonly FolderEntry[]): Promise<void> {
    this.stopped = false;
    if (this.state.rows !== null || this.state.comparing || this.state.error !== null)
      return Promise.resolve();
    if (initialRows) {
      this.update({ rows: initialRows, comparing: false, error: null, page: 1 });
      return Promise.resolve();
    }
    return this.compare();
  }

  // Runs the comparison; "重试" runs it again. Only the latest run's answer is kept.
  compare = async (): Promise<void> => {
    const generation = ++this.generation;
    this.update({ comparing: true, error: null });
    const [left, right] = this.pair;
    try {
      if (left.path === undefined || right.path === undefined) throw FOLDER_TEXT.reselect;
      const rows = await this.core.compareFolders(left.path, right.path);
      if (generation !== this.generation || this.stopped) return;
      this.update({ rows, comparing: false, page: 1 });
    } catch (error) {
      if (generation !== this.generation || this.stopped) return;
      this.update({ rows: null, comparing: false, error: messageOf(error) });
    }
  };

  // The switch always returns to the first page.
  setOnlyChanges = (onlyChanges: boolean): void => {
    this.update({ onlyChanges, page: 1 });
  };

  setPage = (page: number): void => {
    const visible = visibleRows(this.state.rows ?? [], this.state.onlyChanges).length;
    this.update({ page: clampPage(page, visible) });
  };

  // Reads both files of a pair by path, checks that they can be compared and, if the folder
  // screen is still showing, remembers where the list was scrolled and starts the comparison.
  // Failures go to the import error dialog.
  openPair = async (entry: FolderEntry, scrollTop: () => number): Promise<void> => {
    if (!entry.filePair || this.state.opening !== null || this.stopped) return;
    this.update({ opening: entry.path });
    try {
      let versions: Version[];
      try {
        versions = await this.readBoth(entry);
        const refusal = await this.core.checkSameFamily(versions).catch(messageOf);
        if (refusal) {
          this.release(versions);
          throw refusal;
        }
      } catch (error) {
        if (!this.stopped && this.host.folderShowing()) this.host.showError(messageOf(error));
        return;
      }
      if (this.stopped || !this.host.folderShowing()) {
        this.release(versions);
        return;
      }
      this.update({ scrollTop: scrollTop() });
      await this.host.startCompareWith(versions);
    } finally {
      this.update({ opening: null });
    }
  };

  // The screen went away: nothing that arrives later is shown or started.
  stop(): void {
    this.stopped = true;
  }

  // Both sides are read at once; when one fails the other's cached bytes are freed.
  private async readBoth(entry: FolderEntry): Promise<Version[]> {
    const [left, right] = this.pair;
    if (left.path === undefined || right.path === undefined) throw FOLDER_TEXT.reselect;
    const reads = await Promise.allSettled([
      this.core.readVersionPath(joinPath(left.path, entry.path)),
      this.core.readVersionPath(joinPath(right.path, entry.path)),
    ]);
    const read = reads.flatMap((result) => (result.status === 'fulfilled' ? [result.value] : []));
    const failed = reads.find((result) => result.status === 'rejected');
    if (failed) {
      this.release(read);
      throw failed.reason;
    }
    return read;
  }

  private release(versions: readonly Version[]): void {
    if (versions.length > 0)
      this.core.releaseVersions(versions.map((version) => version.id)).catch(() => undefined);
  }

  private update(patch: Partial<FolderState>): void {
    this.state = { ...this.state, ...patch };
    for (const listener of [...this.listeners]) listener();
  }
}
