// What the review assistant takes from the window's settings store: the active preset, whether
// the settings are loaded (and migrated), keys read under the settings lock, and the change
// notifications — so a preset activated in any window, or a model renamed in the dialog, is
// what the next request uses.
import { activePreset, defaultPreset } from '../settings/presets';
import type { SettingsStore } from '../settings/settingsStore';
import type { AssistantEnvironment } from './assistant';

type SettingsSource = Pick<
  AssistantEnvironment,
  'preset' | 'settingsReady' | 'readKey' | 'subscribeSettings'
>;

// Stored settings always hold a preset; the migrated Claude connection stands in otherwise.
const FALLBACK = defaultPreset('claude', 'legacy-claude');

export function settingsSource(store: SettingsStore): SettingsSource {
  return {
    preset: () => activePreset(store.getState().settings) ?? FALLBACK,
    settingsReady: () => store.getState().storageState === 'ready',
    readKey: (preset, unsavedKey) => store.readKey(preset, unsavedKey),
    subscribeSettings: store.subscribe,
  };
}
