// The colours an exported HTML report takes from the current theme: each variable's name, a
// colon and its trimmed computed value, joined with ";". The core keeps only plain colour
// values of these names, so whatever a value holds cannot leave the style rule. The names come
// from the core's filter.
import { REPORT_THEME_VARIABLES } from '../bridge';

export function themeVarsText(valueOf: (name: string) => string): string {
  return REPORT_THEME_VARIABLES.map((name) => `${name}:${valueOf(name).trim()}`).join(';');
}

// The tokens sit on the document element (its data-theme picks the palette).
export function currentThemeVars(root: HTMLElement = document.documentElement): string {
  const style = getComputedStyle(root);
  return themeVarsText((name) => style.getPropertyValue(name));
}
