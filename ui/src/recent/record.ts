// When the window's comparison is recorded in the recent list: on every change of the shown
// screen, the versions, the mode, the folder pair, or the left, right or base version. The
// window's state is watched and reduced to that identity; a new identity records the
// comparison again (which also refreshes its time).
import type { FolderSource, Screen, Version } from '../intake/types';
import { baseVer, currentMode, leftVer, rightVer, type Comparison } from '../workspace/comparison';
import { makeRecentEntry, type RecentEntry } from './entry';
import { isSamplePreset } from './samples';

export interface RecordedState {
  screen: Screen;
  comparison: Comparison | null;
  folderPair: readonly [FolderSource, FolderSource] | null;
}

export interface Recording {
  // Equal keys mean nothing that is recorded has changed.
  key: string;
  // Null when the state is shown but not recorded (a sample preset).
  entry: RecentEntry | null;
}

export function recordingFor(state: RecordedState, now: number = Date.now()): Recording | null {
  const { screen, comparison, folderPair } = state;
  if (screen === 'folder' && folderPair) {
    const versions = folderPair.map(({ name, path }) => ({ name, path, family: 'folder' }));
    return {
      key: JSON.stringify(['folder', versions]),
      entry: makeRecentEntry(versions, 'folder', now),
    };
  }
  if (screen !== 'compare' || !comparison || comparison.versions.length < 2) return null;
  const { versions } = comparison;
  const position = (version: Version | undefined) => (version ? versions.indexOf(version) : -1);
  const selection = {
    left: position(leftVer(comparison)),
    right: position(rightVer(comparison)),
    base: position(baseVer(comparison)),
  };
  const mode = currentMode(comparison);
  const key = JSON.stringify(['compare', versions.map((v) => v.id), mode, selection]);
  if (isSamplePreset(versions)) return { key, entry: null };
  return { key, entry: makeRecentEntry(versions, mode, now, selection) };
}

// Watches a store of window states and records each new identity through `add`.
export function watchRecording(
  window: { subscribe(listener: () => void): () => void; getState(): RecordedState },
  add: (entry: RecentEntry) => unknown,
): () => void {
  let last: string | null = null;
  const check = () => {
    const recording = recordingFor(window.getState());
    const key = recording?.key ?? null;
    if (key === last) return;
    last = key;
    if (recording?.entry) add(recording.entry);
  };
  check();
  return window.subscribe(check);
}

// Records the state as it is now, when it is recordable; answers the entry added.
export function recordComparison(
  state: RecordedState,
  add: (entry: RecentEntry) => unknown,
  now: number = Date.now(),
): RecentEntry | null {
  const entry = recordingFor(state, now)?.entry ?? null;
  if (entry) add(entry);
  return entry;
}
