// The one place that decides which platform the interface runs on and how a key combination
// is written there. macOS shows its modifier symbols (⌘O, ⌥↑); Linux and every other host
// spell the keys out (Ctrl+O, Alt+↑). No other module writes a modifier symbol: labels and
// tooltips that name a key call keyLabel.

export type Platform = 'mac' | 'linux' | 'other';

interface NavigatorLike {
  platform?: string;
  userAgent?: string;
}

// The navigator's platform string when it has one ("MacIntel", "Linux x86_64", "Win32"),
// else its user agent.
export function detectPlatform(nav: NavigatorLike | undefined): Platform {
  const text = nav?.platform || nav?.userAgent || '';
  if (/Mac|iPhone|iPad|iPod/.test(text)) return 'mac';
  if (/Linux|X11|BSD|CrOS/i.test(text)) return 'linux';
  return 'other';
}

export const PLATFORM: Platform = detectPlatform(typeof navigator === 'undefined' ? undefined : navigator);

export const isMac = (platform: Platform = PLATFORM): boolean => platform === 'mac';

const MODIFIERS = ['Mod', 'Ctrl', 'Alt', 'Shift'] as const;
type Modifier = (typeof MODIFIERS)[number];
// macOS writes ⌃⌥⇧⌘ in that order; elsewhere Ctrl, Alt, Shift.
const MAC_ORDER: readonly Modifier[] = ['Ctrl', 'Alt', 'Shift', 'Mod'];
const MAC_SYMBOL: Record<Modifier, string> = { Ctrl: '⌃', Alt: '⌥', Shift: '⇧', Mod: '⌘' };
const OTHER_NAME: Record<Modifier, string> = { Mod: 'Ctrl', Ctrl: 'Ctrl', Alt: 'Alt', Shift: 'Shift' };

// A combination written as "Mod+O", "Alt+↑", "Mod+Shift+Z" or a lone key ("Enter"). Mod is the
// command key: ⌘ on macOS, Ctrl elsewhere; Ctrl is the control key on both. Single letters
// show in upper case.
export function keyLabel(combo: string, platform: Platform = PLATFORM): string {
  const parts = combo.split('+');
  const key = parts.pop() ?? '';
  const held = new Set<Modifier>();
  for (const part of parts) {
    if (!(MODIFIERS as readonly string[]).includes(part))
      throw new Error(`unknown modifier "${part}" in ${combo}`);
    held.add(part as Modifier);
  }
  if (key === '') throw new Error(`no key in ${combo}`);
  const shownKey = key.length === 1 ? key.toUpperCase() : key;
  if (isMac(platform)) {
    return (
      MAC_ORDER.filter((modifier) => held.has(modifier))
        .map((modifier) => MAC_SYMBOL[modifier])
        .join('') + shownKey
    );
  }
  // Mod and Ctrl are the same key off macOS: it is named once.
  const names = new Set(
    MODIFIERS.filter((modifier) => held.has(modifier)).map((modifier) => OTHER_NAME[modifier]),
  );
  return [...names, shownKey].join('+');
}
