// The window's review assistant: the shared cache of this window's storage, the host's model
// transport, and the active preset as stored by the settings.
import { useSyncExternalStore } from 'react';
import { invoke } from '../bridge';
import { readStoredSettings, SETTINGS_KEY } from '../settings/storedSettings';
import { DEFAULT_CLAUDE_BASE_URL, ReviewAssistant, type AssistantPreset } from './assistant';
import { browserExplanationCache } from './cache';
import { addCachedNotes, type NoteItem } from './notes';
import { hostPost, type Provider } from './request';
import { buildSummaryInput, parseSummary, summaryText } from './summary';
import type { Overview } from '../workspace/engineTypes';

const PROVIDERS: readonly Provider[] = ['claude', 'openai', 'ollama'];

export const DEFAULT_PRESET: AssistantPreset = {
  id: 'legacy-claude',
  name: 'Claude',
  provider: 'claude',
  baseUrl: DEFAULT_CLAUDE_BASE_URL,
  model: 'claude-sonnet-4-5',
  auth: 'x-api-key',
  hasKey: false,
};

const text = (value: unknown, fallback: string) => (typeof value === 'string' ? value : fallback);

// The active preset of stored settings: the one named by `activeId`, else the first; the
// default Claude connection when none is stored.
export function activePreset(stored: string | null): AssistantPreset {
  let settings: Record<string, unknown> = {};
  try {
    const value: unknown = JSON.parse(stored ?? '{}');
    if (value !== null && typeof value === 'object') settings = value as Record<string, unknown>;
  } catch {
    // Unreadable settings read as none.
  }
  const presets = (Array.isArray(settings.presets) ? settings.presets : []).filter(
    (p): p is Record<string, unknown> =>
      p !== null && typeof p === 'object' && PROVIDERS.includes((p as { provider: Provider }).provider),
  );
  const chosen = presets.find((p) => p.id === settings.activeId) ?? presets[0];
  if (settings.schema !== 2 || !chosen || typeof chosen.id !== 'string') return DEFAULT_PRESET;
  const provider = chosen.provider as Provider;
  return {
    id: chosen.id,
    name: text(chosen.name, '').trim() || chosen.id,
    provider,
    baseUrl: text(chosen.baseUrl, ''),
    model: text(chosen.model, ''),
    ...(provider === 'claude' ? { auth: chosen.auth === 'bearer' ? 'bearer' : 'x-api-key' } : {}),
    hasKey: chosen.hasKey === true,
  };
}

// Every stored preset's provider and model, for finding older cached answers.
export function storedPresets(stored: string | null): { provider: Provider; model: string }[] {
  try {
    const value = JSON.parse(stored ?? '{}') as { presets?: unknown };
    return (Array.isArray(value.presets) ? value.presets : []).flatMap((p: unknown) => {
      const { provider, model } = (p ?? {}) as { provider?: unknown; model?: unknown };
      return PROVIDERS.includes(provider as Provider) && typeof model === 'string'
        ? [{ provider: provider as Provider, model }]
        : [];
    });
  } catch {
    return [];
  }
}

// Puts the cached explanations on the report's items and, in the overview, the cached summary.
export async function addModelNotes(
  report: { items: NoteItem[]; disagreement?: string },
  overview: { overview: Overview; versionIds: readonly string[] } | null,
): Promise<void> {
  const assistant = windowAssistant();
  const stored = readStoredSettings();
  const presets = [activePreset(stored), ...storedPresets(stored)];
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
    preset: () => activePreset(readStoredSettings()),
    settingsReady: () => true,
    readKey: async (preset) =>
      preset.hasKey ? String(await invoke<string>('read_preset_secret', { id: preset.id })) : '',
    pair: () => comparedPair(),
  });
  return current;
}

// Which versions are on the left and right of the window's pair, for the sample's answers.
export function setComparedPair(pair: () => { leftId: string; rightId: string } | null): void {
  comparedPair = pair;
}

function subscribeScope(listener: () => void): () => void {
  const stop = windowAssistant().subscribe(listener);
  const onStorage = (event: StorageEvent) => {
    if (event.key === null || event.key === SETTINGS_KEY) listener();
  };
  window.addEventListener('storage', onStorage);
  return () => {
    stop();
    window.removeEventListener('storage', onStorage);
  };
}

// The assistant's `aiScope`, followed live: widgets showing explanations start afresh when it
// changes.
export function useAiScope(): string {
  return useSyncExternalStore(subscribeScope, () => windowAssistant().aiScope);
}
