import { describe, expect, it } from 'vitest';
import type { Screen } from '../intake/types';
import { handleShortcut, pastedContent } from './shortcuts';

function run(
  key: string,
  modifiers: { meta?: boolean; ctrl?: boolean; alt?: boolean } = {},
  world: {
    screen?: Screen;
    dialog?: boolean;
    target?: { tagName: string; isContentEditable?: boolean };
  } = {},
) {
  const calls: string[] = [];
  const handled = handleShortcut(
    {
      key,
      metaKey: !!modifiers.meta,
      ctrlKey: !!modifiers.ctrl,
      altKey: !!modifiers.alt,
      shiftKey: false,
      target: (world.target ?? null) as EventTarget | null,
      preventDefault: () => calls.push('prevented'),
    },
    {
      screen: () => world.screen ?? 'home',
      dialogOpen: () => !!world.dialog,
      openSettings: () => calls.push('settings'),
      newComparison: () => calls.push('new'),
      newWindow: () => calls.push('window'),
      openFiles: () => calls.push('open'),
      stepChange: (delta) => calls.push(`step ${delta}`),
    },
  );
  return { handled, calls: calls.filter((call) => call !== 'prevented') };
}

describe('handleShortcut', () => {
  it.each([
    ['Meta+, opens settings', ',', { meta: true }, {}, ['settings']],
    ['Ctrl works like Meta, letters ignore case', 'N', { ctrl: true }, {}, ['new']],
    ['Meta+T opens a window', 't', { meta: true }, {}, ['window']],
    ['Meta+O opens files', 'o', { meta: true }, {}, ['open']],
    ['Meta+O does nothing while a dialog is open', 'o', { meta: true }, { dialog: true }, []],
    ['Alt+↓ steps forward on compare', 'ArrowDown', { alt: true }, { screen: 'compare' }, ['step 1']],
    ['Alt+↑ steps back on compare', 'ArrowUp', { alt: true }, { screen: 'compare' }, ['step -1']],
    ['Alt+↓ does nothing on home', 'ArrowDown', { alt: true }, { screen: 'home' }, []],
    [
      'Alt+↓ leaves a text field alone',
      'ArrowDown',
      { alt: true },
      { screen: 'compare', target: { tagName: 'INPUT' } },
      [],
    ],
    ['a plain letter is no shortcut', 'o', {}, {}, []],
  ] as const)('%s', (_reason, key, modifiers, world, expected) => {
    const { handled, calls } = run(key, modifiers, world);
    expect(calls).toEqual(expected);
    expect(handled).toBe(expected.length > 0);
  });
});

describe('pastedContent', () => {
  const data = (text: string, files: File[] = []) => ({ getData: () => text, files });
  it('takes non-blank text or files, and ignores pastes into fields', () => {
    expect(pastedContent(null, data('{"a":1}'))).toEqual({ text: '{"a":1}', files: [] });
    expect(pastedContent(null, data('  \n'))).toBeNull();
    expect(pastedContent({ tagName: 'TEXTAREA' } as unknown as EventTarget, data('x'))).toBeNull();
    const file = new File(['x'], 'a.txt');
    expect(pastedContent(null, data('', [file]))?.files).toEqual([file]);
  });
});
