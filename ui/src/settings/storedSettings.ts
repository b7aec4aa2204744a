// The parts of the stored settings that every window reads at once, before and apart from the
// settings dialog: the theme choice and the default view per family group. Whatever is stored,
// each value comes out valid: an unknown or missing value reads as its default.
import { STANDARD_DEFAULT_VIEWS, type DefaultViews } from '../workspace/modes';
import type { StoredTheme } from '../theme/theme';

export const SETTINGS_KEY = 'quillo.settings.v1';

const GROUP_MODES: { [G in keyof DefaultViews]: readonly DefaultViews[G][] } = {
  text: ['split', 'uni'],
  document: ['original', 'redline', 'body', 'pixels'],
  table: ['aligned', 'address'],
  image: ['curtain', 'split', 'pixel'],
};

function parseObject(text: string | null): Record<string, unknown> {
  if (!text) return {};
  try {
    const value: unknown = JSON.parse(text);
    return value !== null && typeof value === 'object' && !Array.isArray(value)
      ? (value as Record<string, unknown>)
      : {};
  } catch {
    return {};
  }
}

export function parseTheme(text: string | null): StoredTheme {
  const theme = parseObject(text).theme;
  return theme === 'light' || theme === 'dark' ? theme : 'system';
}

// Each group keeps its stored mode when the group offers it, else the standard one.
export function parseDefaultViews(text: string | null): DefaultViews {
  const stored = parseObject(text).defaultViews;
  const views = (stored !== null && typeof stored === 'object' ? stored : {}) as Record<string, unknown>;
  const pick = <G extends keyof DefaultViews>(group: G): DefaultViews[G] => {
    const value = views[group];
    return (GROUP_MODES[group] as readonly unknown[]).includes(value)
      ? (value as DefaultViews[G])
      : STANDARD_DEFAULT_VIEWS[group];
  };
  return { text: pick('text'), document: pick('document'), table: pick('table'), image: pick('image') };
}

// Storage may be missing or refused (private modes, sandboxed pages): that reads as nothing stored.
export function readStoredSettings(): string | null {
  try {
    return window.localStorage.getItem(SETTINGS_KEY);
  } catch {
    return null;
  }
}
