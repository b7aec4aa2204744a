import { describe, expect, it } from 'vitest';
import { detectPlatform, keyLabel, type Platform } from './platform';

describe('detectPlatform', () => {
  it.each([
    ['a Mac', { platform: 'MacIntel', userAgent: 'Mozilla/5.0 (Macintosh; Intel Mac OS X 14_4)' }, 'mac'],
    ['an iPad', { platform: 'iPad' }, 'mac'],
    [
      'Linux in a web view',
      { platform: 'Linux x86_64', userAgent: 'Mozilla/5.0 (X11; Linux x86_64)' },
      'linux',
    ],
    [
      'Linux by its user agent only',
      { platform: '', userAgent: 'Mozilla/5.0 (X11; Ubuntu; Linux aarch64)' },
      'linux',
    ],
    ['Windows', { platform: 'Win32' }, 'other'],
    ['no navigator', undefined, 'other'],
  ] as const)('%s', (_, nav, platform) => {
    expect(detectPlatform(nav)).toBe(platform);
  });
});

describe('keyLabel', () => {
  const cases: [string, string, string, string][] = [
    // combination, macOS, Linux, other hosts
    ['Mod+O', '⌘O', 'Ctrl+O', 'Ctrl+O'],
    ['Mod+v', '⌘V', 'Ctrl+V', 'Ctrl+V'],
    ['Mod+,', '⌘,', 'Ctrl+,', 'Ctrl+,'],
    ['Alt+↑', '⌥↑', 'Alt+↑', 'Alt+↑'],
    ['Mod+Shift+Z', '⇧⌘Z', 'Ctrl+Shift+Z', 'Ctrl+Shift+Z'],
    ['Shift+Alt+Ctrl+Tab', '⌃⌥⇧Tab', 'Ctrl+Alt+Shift+Tab', 'Ctrl+Alt+Shift+Tab'],
    ['Ctrl+Mod+Q', '⌃⌘Q', 'Ctrl+Q', 'Ctrl+Q'],
    ['Enter', 'Enter', 'Enter', 'Enter'],
  ];
  it.each(cases)('%s', (combo, mac, linux, other) => {
    const labels = (['mac', 'linux', 'other'] as Platform[]).map((platform) => keyLabel(combo, platform));
    expect(labels).toEqual([mac, linux, other]);
  });

  it.each(['Cmd+O', 'Mod+', 'Alt+Mod+'])('refuses the malformed combination %s', (combo) => {
    expect(() => keyLabel(combo, 'linux')).toThrow();
  });
});

// Every other source file names keys through keyLabel: a modifier symbol written anywhere else
// in the interface (labels, tooltips, messages, comments) would show macOS keys on Linux.
describe('modifier symbols', () => {
  // Every source file of the interface, as text (style sheets and markup included).
  const sources = import.meta.glob<string>(['../**/*.{ts,tsx,css,html}', '!../**/node_modules/**'], {
    query: '?raw',
    import: 'default',
    eager: true,
  });
  const allowed = new Set(['./platform.ts', './platform.test.ts']);

  it('appear only in the platform module', () => {
    const paths = Object.keys(sources);
    expect(paths).toContain('../app/statusText.ts');
    expect(paths).toContain('../folders/FolderSidebar.tsx');
    const offenders = paths
      .filter((path) => !allowed.has(path))
      .flatMap((path) =>
        sources[path]
          .split('\n')
          .map((line, i) => ({ line, where: `${path}:${i + 1}` }))
          .filter(({ line }) => /[⌘⌥⇧⌃]/.test(line))
          .map(({ where, line }) => `${where}: ${line.trim()}`),
      );
    expect(offenders).toEqual([]);
  });
});
