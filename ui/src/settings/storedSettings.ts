// The stored settings (`quillo.settings.v1`): the presets and the active one, the theme and
// the default view per family group, with a schema number and a save revision. Parsing never
// fails: whatever is stored, each value comes out valid, and an unknown or missing one reads
// as its default. The older single-provider layout (no schema 2) is read into three
// `legacy-*` presets, its plain-text keys set aside for the secret store.
import { STANDARD_DEFAULT_VIEWS, type DefaultViews } from '../workspace/modes';
import type { StoredTheme } from '../theme/theme';
import {
  defaultPreset,
  isPresetId,
  isProvider,
  PROVIDER_LABELS,
  PROVIDERS,
  type AuthMode,
  type Preset,
  type Provider,
} from './presets';

export const SETTINGS_KEY = 'quillo.settings.v1';
export const SETTINGS_SCHEMA = 2;

export interface Settings {
  schema: typeof SETTINGS_SCHEMA;
  // Incremented by every save; a save from a window holding an older one is refused.
  revision: number;
  activeId: string;
  presets: Preset[];
  theme: StoredTheme;
  defaultViews: DefaultViews;
}

export const GROUP_MODES: { [G in keyof DefaultViews]: readonly DefaultViews[G][] } = {
  text: ['split', 'uni'],
  document: ['original', 'redline', 'body', 'pixels'],
  table: ['aligned', 'address'],
  image: ['curtain', 'split', 'pixel'],
};

type Json = Record<string, unknown>;

function isObject(value: unknown): value is Json {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

function parseObject(text: string | null): Json {
  if (!text) return {};
  try {
    const value: unknown = JSON.parse(text);
    return isObject(value) ? value : {};
  } catch {
    return {};
  }
}

function themeOf(stored: Json): StoredTheme {
  return stored.theme === 'light' || stored.theme === 'dark' ? stored.theme : 'system';
}

// Each group keeps its stored mode when the group offers it, else the standard one.
function defaultViewsOf(stored: Json): DefaultViews {
  const views = isObject(stored.defaultViews) ? stored.defaultViews : {};
  const pick = <G extends keyof DefaultViews>(group: G): DefaultViews[G] => {
    const value = views[group];
    return (GROUP_MODES[group] as readonly unknown[]).includes(value)
      ? (value as DefaultViews[G])
      : STANDARD_DEFAULT_VIEWS[group];
  };
  return { text: pick('text'), document: pick('document'), table: pick('table'), image: pick('image') };
}

export function parseTheme(text: string | null): StoredTheme {
  return themeOf(parseObject(text));
}

export function parseDefaultViews(text: string | null): DefaultViews {
  return defaultViewsOf(parseObject(text));
}

const authOf = (value: unknown): AuthMode => (value === 'bearer' ? 'bearer' : 'x-api-key');

interface LegacyProvider {
  baseUrl: string;
  model: string;
  apiKey: string;
  auth: AuthMode;
}

// The older layout: an active provider and one connection per provider, either under
// `providers` or, for the active provider, at the top level.
function parseLegacy(stored: Json): { active: Provider; providers: Record<Provider, LegacyProvider> } {
  const active: Provider = isProvider(stored.provider) ? stored.provider : 'claude';
  const providers = isObject(stored.providers) ? stored.providers : {};
  const entry = (provider: Provider): LegacyProvider => {
    const source = isObject(providers[provider]) ? providers[provider] : provider === active ? stored : {};
    const defaults = defaultPreset(provider, 'x');
    const text = (value: unknown, fallback: string) => (typeof value === 'string' ? value : fallback);
    return {
      baseUrl: text(source.baseUrl, defaults.baseUrl),
      model: text(source.model, defaults.model),
      apiKey: text(source.apiKey, ''),
      auth: authOf(source.auth),
    };
  };
  return { active, providers: { claude: entry('claude'), openai: entry('openai'), ollama: entry('ollama') } };
}

function parsePreset(value: unknown): Preset | null {
  if (!isObject(value) || !isPresetId(value.id) || !isProvider(value.provider)) return null;
  const preset = defaultPreset(value.provider, value.id);
  const name = typeof value.name === 'string' ? value.name.trim() : '';
  if (name) preset.name = name;
  // A migrated preset still carrying the label of the provider its id names shows its own.
  const idProvider = PROVIDERS.find((provider) => value.id === `legacy-${provider}`);
  if (idProvider && preset.name === PROVIDER_LABELS[idProvider])
    preset.name = PROVIDER_LABELS[preset.provider];
  if (typeof value.model === 'string') preset.model = value.model;
  if (typeof value.baseUrl === 'string') preset.baseUrl = value.baseUrl;
  if (preset.provider === 'claude') preset.auth = authOf(value.auth);
  preset.hasKey = value.hasKey === true;
  return preset;
}

export interface ParsedSettings {
  settings: Settings;
  // Plain-text keys of the older layout, by preset id, waiting to move to the secret store.
  legacyKeys: Map<string, string>;
}

export function parseSettings(text: string | null): ParsedSettings {
  const stored = parseObject(text);
  const legacy = parseLegacy(stored);
  const legacyKeys = new Map<string, string>();

  const presets: Preset[] = [];
  if (stored.schema === SETTINGS_SCHEMA && Array.isArray(stored.presets)) {
    const seen = new Set<string>();
    for (const entry of stored.presets) {
      const preset = parsePreset(entry);
      if (!preset || seen.has(preset.id)) continue;
      seen.add(preset.id);
      presets.push(preset);
    }
  }
  if (presets.length === 0) {
    for (const provider of PROVIDERS) {
      const old = legacy.providers[provider];
      const preset = defaultPreset(provider, `legacy-${provider}`);
      preset.baseUrl = old.baseUrl;
      preset.model = old.model;
      if (provider === 'claude') preset.auth = old.auth;
      preset.hasKey = old.apiKey !== '';
      if (old.apiKey !== '') legacyKeys.set(preset.id, old.apiKey);
      presets.push(preset);
    }
  }

  const activeId =
    presets.find((preset) => preset.id === stored.activeId)?.id ??
    presets.find((preset) => preset.provider === legacy.active)?.id ??
    presets[0].id;
  const revision = Number.isSafeInteger(stored.revision) ? (stored.revision as number) : 0;
  return {
    settings: {
      schema: SETTINGS_SCHEMA,
      revision,
      activeId,
      presets,
      theme: themeOf(stored),
      defaultViews: defaultViewsOf(stored),
    },
    legacyKeys,
  };
}

// The stored text; with a store that forgets keys with the page, no preset claims a key.
export function serialiseSettings(settings: Settings, volatileKeys = false): string {
  const presets = volatileKeys
    ? settings.presets.map((preset) => ({ ...preset, hasKey: false }))
    : settings.presets;
  return JSON.stringify({
    schema: SETTINGS_SCHEMA,
    revision: settings.revision,
    activeId: settings.activeId,
    presets,
    theme: settings.theme,
    defaultViews: settings.defaultViews,
  });
}

// Storage may be missing or refused (private modes, sandboxed pages): that reads as nothing stored.
export function readStoredSettings(): string | null {
  try {
    return window.localStorage.getItem(SETTINGS_KEY);
  } catch {
    return null;
  }
}
