// Model presets: one connection to a model endpoint each (provider protocol, base URL, model
// name, how a Claude key is sent). Their keys never live here: `hasKey` only says that the
// secret store holds one for the preset's id and its current base URL origin.

export type Provider = 'claude' | 'openai' | 'ollama';
export type AuthMode = 'x-api-key' | 'bearer';

export interface Preset {
  id: string;
  name: string;
  provider: Provider;
  baseUrl: string;
  model: string;
  // Claude presets only.
  auth?: AuthMode;
  hasKey: boolean;
}

export const PROVIDERS: readonly Provider[] = ['claude', 'openai', 'ollama'];

export const PROVIDER_LABELS: Record<Provider, string> = {
  claude: 'Claude',
  openai: 'OpenAI / 中转',
  ollama: '本地 Ollama',
};

export interface ProviderDefaults {
  model: string;
  baseUrl: string;
  auth?: AuthMode;
}

export const PROVIDER_DEFAULTS: Record<Provider, ProviderDefaults> = {
  claude: { model: 'claude-sonnet-4-5', baseUrl: 'https://api.anthropic.com', auth: 'x-api-key' },
  openai: { model: 'gpt-4.1-mini', baseUrl: 'https://api.openai.com/v1' },
  ollama: { model: 'qwen2.5:14b', baseUrl: 'http://127.0.0.1:11434' },
};

export function isProvider(value: unknown): value is Provider {
  return value === 'claude' || value === 'openai' || value === 'ollama';
}

// Ids double as the secret store's account names: short and plain.
const PRESET_ID = /^[A-Za-z0-9_-]{1,80}$/;

export function isPresetId(value: unknown): value is string {
  return typeof value === 'string' && PRESET_ID.test(value);
}

export const URL_TEXTS = {
  incomplete: '请填写完整的接口地址',
  notPlain: '请填写 HTTP(S) 接口地址，密钥请填在 API Key 一栏',
} as const;

// The message refusing a base URL, or null when it is an absolute http(s) URL without user
// name, password, query or fragment (a key pasted into the address is refused here).
export function baseUrlProblem(baseUrl: string): string | null {
  let url: URL;
  try {
    url = new URL(baseUrl.trim());
  } catch {
    return URL_TEXTS.incomplete;
  }
  if (url.protocol !== 'https:' && url.protocol !== 'http:') return URL_TEXTS.notPlain;
  // An empty "?" or "#" still marks a query or fragment.
  const text = baseUrl.trim();
  if (url.username || url.password || url.search || url.hash || /[?#]/.test(text)) return URL_TEXTS.notPlain;
  return null;
}

// Scheme, host and port of a valid base URL; empty for an invalid one.
export function originOf(baseUrl: string): string {
  return baseUrlProblem(baseUrl) === null ? new URL(baseUrl.trim()).origin : '';
}

// A preset with the provider's defaults.
export function defaultPreset(provider: Provider, id: string, name = PROVIDER_LABELS[provider]): Preset {
  const defaults = PROVIDER_DEFAULTS[provider];
  return {
    id,
    name,
    provider,
    baseUrl: defaults.baseUrl,
    model: defaults.model,
    ...(defaults.auth ? { auth: defaults.auth } : {}),
    hasKey: false,
  };
}

// A preset switched to another protocol: a migrated preset still named after its old
// protocol takes the new label, `auth` the new default, and base URL and model the new
// defaults where they were still the old ones.
export function switchProvider(preset: Preset, provider: Provider): Preset {
  if (provider === preset.provider) return preset;
  const oldDefaults = PROVIDER_DEFAULTS[preset.provider];
  const newDefaults = PROVIDER_DEFAULTS[provider];
  const renamed = preset.id.startsWith('legacy-') && preset.name === PROVIDER_LABELS[preset.provider];
  const next: Preset = {
    ...preset,
    provider,
    name: renamed ? PROVIDER_LABELS[provider] : preset.name,
    baseUrl: preset.baseUrl === oldDefaults.baseUrl ? newDefaults.baseUrl : preset.baseUrl,
    model: preset.model === oldDefaults.model ? newDefaults.model : preset.model,
  };
  delete next.auth;
  if (newDefaults.auth) next.auth = newDefaults.auth;
  return next;
}

// The preset named by `activeId`, else the first.
export function activePreset(settings: { activeId: string; presets: readonly Preset[] }): Preset | undefined {
  return settings.presets.find((preset) => preset.id === settings.activeId) ?? settings.presets[0];
}

// How the preset shows in pickers: its name, and " · " + model when one is set.
export function presetLabel(preset: Preset): string {
  return preset.model.trim() ? `${preset.name} · ${preset.model}` : preset.name;
}
