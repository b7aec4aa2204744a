// The window's review assistant: the shared cache of this window's storage, the host's model
// transport, and the active preset and keys of the window's settings store.
import { useSyncExternalStore } from 'react';
import { activePreset } from '../settings/presets';
import { windowSettingsStore } from '../settings/windowSettings';
import { ReviewAssistant } from './assistant';
import { browserExplanationCache } from './cache';
import { addCachedNotes, type NoteItem } from './notes';
import { hostPost } from './request';
import { settingsSource } from './settingsSource';
import { buildSummaryInput, parseSummary, summaryText } from './summary';
import type { Overview } from '../workspace/engineTypes';

// Puts the cached explanations on the report's items and, in the overview, the cached summary.
export async function addModelNotes(
  report: { items: NoteItem[]; disagreement?: string },
  overview: { overview: Overview; versionIds: readonly string[] } | null,
): Promise<void> {
  const assistant = windowAssistant();
  const { settings } = windowSettingsStore().getState();
  const active = activePreset(settings);
  const presets = [...(active ? [active] : []), ...settings.presets];
  await addCachedNotes(report.items, assistant.notes(), presets);
  if (!overview) return;
  const input = buildSummaryInput(overview.overview, overview.versionIds);
  const answer = assistant.cached(await assistant.summaryKey(input.text));
  if (answer !== undefined)
    report.disagreement = summaryText(parseSummary(answer, input.anchors), input.anchors);
}

let current: ReviewAssistant | null = null;
let comparedPair: () => { leftId: string; rightId: string } | null = () => null;

export function windowAssistant(): ReviewAssistant {
  current ??= new ReviewAssistant({
    cache: browserExplanationCache(),
    post: hostPost,
    ...settingsSource(windowSettingsStore()),
    pair: () => comparedPair(),
  });
  return current;
}

// Which versions are on the left and right of the window's pair, for the sample's answers.
export function setComparedPair(pair: () => { leftId: string; rightId: string } | null): void {
  comparedPair = pair;
}

// The assistant's `aiScope`, followed live: widgets showing explanations start afresh when it
// changes.
export function useAiScope(): string {
  return useSyncExternalStore(windowAssistant().subscribe, () => windowAssistant().aiScope);
}
