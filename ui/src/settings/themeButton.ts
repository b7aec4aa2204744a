// The status bar's theme button: its label for the stored and resolved theme, and its tooltip.
import type { ResolvedTheme, StoredTheme } from '../theme/theme';

export const THEME_BUTTON_TIP = '点击切换外观（跟随系统 / 浅色 / 深色）';

export function themeButtonLabel(stored: StoredTheme, resolved: ResolvedTheme): string {
  if (stored === 'dark') return '外观：深色';
  if (stored === 'light') return '外观：浅色';
  return `外观：跟随系统（${resolved === 'dark' ? '深色' : '浅色'}）`;
}
