// The theme the window shows: the stored choice, or for "system" the desktop's dark-mode
// preference, followed live. Applied to the document whenever it changes.
import { useEffect, useState } from 'react';
import { applyTheme, resolveTheme, type ResolvedTheme, type StoredTheme } from '../theme/theme';

const DARK_QUERY = '(prefers-color-scheme: dark)';

export function useResolvedTheme(stored: StoredTheme): ResolvedTheme {
  const [systemDark, setSystemDark] = useState(() => window.matchMedia(DARK_QUERY).matches);
  useEffect(() => {
    const query = window.matchMedia(DARK_QUERY);
    const update = () => setSystemDark(query.matches);
    update();
    query.addEventListener('change', update);
    return () => query.removeEventListener('change', update);
  }, []);
  const resolved = resolveTheme(stored, systemDark);
  useEffect(() => applyTheme(resolved), [resolved]);
  return resolved;
}
