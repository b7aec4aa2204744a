// The window's own state and its moves between the screens: which screen shows, the running
// comparison, the folder pair, the sidebar, the import error and the toast. It is the world
// the import controller works in (ControllerHost); React only draws it.
import { runsInDesktopApp } from '../bridge';
import type { IntakeCore } from '../intake/core';
import { ImportController, type ControllerHost, type Pickers } from './importController';
import { messageOf } from '../intake/messages';
import { fileItems } from '../intake/staging';
import type { FolderSource, Screen, Version } from '../intake/types';
import { parseDefaultViews, readStoredSettings } from '../settings/storedSettings';
import {
  appendToComparison,
  startComparison,
  type Comparison,
  type GroupChange,
  type StartRequest,
} from '../workspace/comparison';

export interface WindowState {
  screen: Screen;
  sidebarShown: boolean;
  comparison: Comparison | null;
  // The comparison was opened from the folder screen, which stays alive behind it.
  fromFolder: boolean;
  folderPair: [FolderSource, FolderSource] | null;
  importError: string;
  toast: { text: string; nonce: number } | null;
  settingsOpen: boolean;
}

export const INITIAL_WINDOW: WindowState = {
  screen: 'home',
  sidebarShown: true,
  comparison: null,
  fromFolder: false,
  folderPair: null,
  importError: '',
  toast: null,
  settingsOpen: false,
};

export class WindowModel implements ControllerHost {
  private state: WindowState = INITIAL_WINDOW;
  private readonly listeners = new Set<() => void>();
  private toastNonce = 0;
  // Given a comparison about to show, a task before the compare screen first draws it.
  private warm: (c: Comparison) => void = () => undefined;
  readonly imports: ImportController;

  constructor(
    private readonly core: IntakeCore,
    pickers: Pickers,
  ) {
    this.imports = new ImportController(core, this, pickers, runsInDesktopApp);
  }

  getState = (): WindowState => this.state;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  // ControllerHost
  view = (): Screen => this.state.screen;
  dialogOpen = (): boolean => this.state.importError !== '' || this.state.settingsOpen;
  comparisonVersions = (): readonly Version[] => this.state.comparison?.versions ?? [];

  // What the window does with a comparison about to show, ahead of the compare screen's first
  // render (the app starts the pair's alignment there).
  setWarmer = (warm: (c: Comparison) => void): void => {
    this.warm = warm;
  };

  // Starts (or shows again) a comparison; a refused family is a toast and changes nothing.
  startCompareWith = async (versions: Version[], request?: StartRequest): Promise<void> => {
    if (versions.length < 2) return;
    const refusal = await this.familyRefusal(versions);
    const defaults = request?.defaults ?? parseDefaultViews(readStoredSettings());
    const start = () => startComparison(this.state.comparison, versions, refusal, { ...request, defaults });
    const ahead = start();
    if (ahead?.comparison && !ahead.refused && ahead.comparison !== this.state.comparison) {
      // The warmer's requests leave before the screen's first render takes the page: a render
      // in the same task would hold them back until it ends.
      this.warm(ahead.comparison);
      await new Promise((resume) => setTimeout(resume, 0));
    }
    // Made again from the state as it is now: another start may have come in meanwhile.
    this.apply(start(), this.state.screen === 'folder');
  };

  appendVersions = async (versions: Version[]): Promise<void> => {
    const current = this.state.comparison;
    if (!current) return this.startCompareWith(versions);
    const all = [...current.versions, ...versions];
    const refusal = all.length > 5 ? null : await this.familyRefusal(all);
    this.apply(appendToComparison(current, versions, refusal), this.state.fromFolder);
  };

  // The compare screen's operations replace the running comparison.
  setComparison = (next: Comparison): void => this.update({ comparison: next });

  openFolderPair = (pair: [FolderSource, FolderSource]): void => {
    this.update({ screen: 'folder', folderPair: pair, fromFolder: false });
  };

  leaveFolderView = (): void => {
    if (this.state.screen === 'folder') this.update({ screen: 'home' });
  };

  showError = (message: string): void => {
    this.update({ importError: message });
  };

  // Window actions
  dismissError = (): void => {
    this.update({ importError: '' });
    void this.imports.dismissError();
  };

  // The toolbar's back button.
  goBack = (): void => {
    const { screen, fromFolder, comparison, folderPair } = this.state;
    if (screen === 'compare' && fromFolder) {
      this.imports.reset();
      this.update({ screen: 'folder' });
    } else if (screen === 'compare') {
      // The comparison stays in memory: "继续比较" without changes returns to it as it was.
      this.imports.reset(fileItems(comparison?.versions ?? []));
      this.update({ screen: 'home' });
    } else if (screen === 'folder' && folderPair) {
      this.imports.reset(folderPair.map((value) => ({ kind: 'folder', value }) as const));
      this.update({ screen: 'home', folderPair: null });
    }
  };

  // Mod+N: an empty home screen, no versions, no folders.
  newComparison = (): void => {
    this.imports.reset();
    this.update({ screen: 'home', comparison: null, folderPair: null, fromFolder: false });
  };

  toggleSidebar = (): void => this.update({ sidebarShown: !this.state.sidebarShown });

  setSettingsOpen = (open: boolean): void => this.update({ settingsOpen: open });

  showToast = (text: string): void => {
    this.toastNonce += 1;
    this.update({ toast: { text, nonce: this.toastNonce } });
  };

  hideToast = (nonce: number): void => {
    if (this.state.toast?.nonce === nonce) this.update({ toast: null });
  };

  private async familyRefusal(versions: readonly Version[]): Promise<string | null> {
    try {
      return await this.core.checkSameFamily([...versions]);
    } catch (error) {
      return messageOf(error);
    }
  }

  private apply(change: GroupChange | null, fromFolder: boolean): void {
    if (!change) return;
    if (change.toast) this.showToast(change.toast);
    if (change.refused || !change.comparison) return;
    if (change.comparison !== this.state.comparison)
      this.update({ comparison: change.comparison, fromFolder });
    this.update({ screen: 'compare' });
  }

  private update(patch: Partial<WindowState>): void {
    this.state = { ...this.state, ...patch };
    for (const listener of [...this.listeners]) listener();
  }
}
