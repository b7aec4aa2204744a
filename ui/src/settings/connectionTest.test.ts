import { describe, expect, it } from 'vitest';
import { testSubject } from './connectionTest';
import {
  addCustomPreset,
  chooseActive,
  setAuth,
  setBaseUrl,
  setKey,
  setModel,
  setName,
  setProvider,
  startDraft,
  type Draft,
} from './draft';
import { parseSettings } from './storedSettings';

const start = startDraft(parseSettings(null).settings);

describe('testSubject: which edits make an earlier connection test stale', () => {
  const cases: [string, (draft: Draft) => Draft, boolean][] = [
    ['another base URL', (d) => setBaseUrl(d, 'https://relay.example/v1'), true],
    ['another model', (d) => setModel(d, 'claude-x'), true],
    ['another name', (d) => setName(d, 'Mine'), true],
    ['another protocol', (d) => setProvider(d, 'openai'), true],
    ['another auth', (d) => setAuth(d, 'bearer'), true],
    ['a key typed', (d) => setKey(d, 'sk'), true],
    ['another active preset', (d) => chooseActive(d, 'legacy-ollama'), true],
    ['a new custom connection', (d) => addCustomPreset(d, 'c1'), true],
    ['the theme', (d) => ({ ...d, settings: { ...d.settings, theme: 'dark' }, touched: true }), false],
    [
      'a default view',
      (d) => ({
        ...d,
        settings: { ...d.settings, defaultViews: { ...d.settings.defaultViews, text: 'uni' } },
      }),
      false,
    ],
  ];
  it.each(cases)('%s', (_what, edit, stale) => {
    expect(testSubject(edit(start)) !== testSubject(start)).toBe(stale);
  });
});
