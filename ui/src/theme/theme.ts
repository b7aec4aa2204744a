// The document theme: the stored choice ("system", "light", "dark") resolved against the
// system's dark-mode preference. theme-boot.js applies it before the first frame; the window's
// settings keep it current afterwards.

export type StoredTheme = 'system' | 'light' | 'dark';
export type ResolvedTheme = 'light' | 'dark';

export function resolveTheme(stored: StoredTheme, systemPrefersDark: boolean): ResolvedTheme {
  if (stored === 'light' || stored === 'dark') return stored;
  return systemPrefersDark ? 'dark' : 'light';
}

export function applyTheme(theme: ResolvedTheme, root: HTMLElement = document.documentElement): void {
  root.dataset.theme = theme;
  root.style.colorScheme = theme;
}
