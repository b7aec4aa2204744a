// What one window does with recent comparisons and samples: its copy of the shared store,
// the recording of its comparison state, and opening a sample preset.
import type { IntakeCore } from '../intake/core';
import { messageOf } from '../intake/messages';
import type { Version } from '../intake/types';
import { watchRecording, type RecordedState } from './record';
import { presetVersions, sampleVersionLoader, type SamplePreset } from './samples';
import { browserRecentStore, type RecentStore } from './store';

export interface RecentWindow {
  subscribe(listener: () => void): () => void;
  getState(): RecordedState;
  startCompareWith(versions: Version[]): unknown;
  showError(message: string): void;
}

export interface WindowRecent {
  store: RecentStore;
  // Starts recording the window's comparison; answers the stop function.
  watch(): () => void;
  openSample(preset: SamplePreset): Promise<void>;
}

export function windowRecent(
  win: RecentWindow,
  core: IntakeCore,
  store: RecentStore = browserRecentStore(),
): WindowRecent {
  const samples = sampleVersionLoader(core);
  return {
    store,
    watch: () => watchRecording(win, store.add),
    openSample: async (preset) => {
      try {
        await win.startCompareWith(presetVersions(preset, await samples()));
      } catch (error) {
        win.showError(messageOf(error));
      }
    },
  };
}
