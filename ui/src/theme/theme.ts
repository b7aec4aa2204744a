// The document theme: the stored choice ("system", "light", "dark") resolved against the
// system's dark-mode preference. theme-boot.js applies it before the first frame; this keeps
// it current afterwards.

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

// Follows the system preference while the stored theme is "system". Returns the unsubscribe.
export function followSystemTheme(stored: () => StoredTheme): () => void {
  const query = window.matchMedia('(prefers-color-scheme: dark)');
  const update = () => applyTheme(resolveTheme(stored(), query.matches));
  query.addEventListener('change', update);
  return () => query.removeEventListener('change', update);
}
