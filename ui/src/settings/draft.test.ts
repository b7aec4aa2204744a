import { describe, expect, it } from 'vitest';
import {
  addCustomPreset,
  draftProblem,
  keyField,
  removeActive,
  setBaseUrl,
  setKey,
  setProvider,
  startDraft,
} from './draft';
import { parseSettings, type Settings } from './storedSettings';

// Stored settings whose active OpenAI preset has a key for its default endpoint.
function storedWithKey(): Settings {
  const { settings } = parseSettings(null);
  return {
    ...settings,
    activeId: 'legacy-openai',
    presets: settings.presets.map((p) => (p.id === 'legacy-openai' ? { ...p, hasKey: true } : p)),
  };
}

describe('the key field', () => {
  const stored = storedWithKey();
  const fresh = startDraft(stored);
  it.each([
    ['a stored key, nothing typed', fresh, { value: '', placeholder: '已保存 · 输入以替换', canClear: true }],
    [
      'a key typed over it',
      setKey(fresh, 'sk-new'),
      { value: 'sk-new', placeholder: '未保存，可重新填写', canClear: true },
    ],
    [
      'cleared: nothing more to clear',
      setKey(fresh, ''),
      { value: '', placeholder: '未保存，可重新填写', canClear: false },
    ],
    [
      'moved to another host: the stored key does not follow',
      setBaseUrl(fresh, 'https://relay.example/v1'),
      { value: '', placeholder: '未保存，可重新填写', canClear: false },
    ],
    [
      'another path on the same host keeps it',
      setBaseUrl(fresh, 'https://api.openai.com/v2'),
      { value: '', placeholder: '已保存 · 输入以替换', canClear: true },
    ],
  ])('%s', (_why, draft, expected) => {
    expect(keyField(draft, stored)).toEqual(expected);
  });

  it('a typed key is dropped when the base URL moves to another origin, kept for a new path', () => {
    const typed = setKey(startDraft(storedWithKey()), 'sk');
    expect(setBaseUrl(typed, 'https://api.openai.com/v9').keyEdits.get('legacy-openai')).toBe('sk');
    expect(setBaseUrl(typed, 'https://relay.example/v1').keyEdits.has('legacy-openai')).toBe(false);
  });
});

describe('editing presets', () => {
  it('a custom connection is added active, with empty address and model, and must be filled before saving', () => {
    const draft = addCustomPreset(startDraft(parseSettings(null).settings), 'u-1');
    expect(draft.settings.activeId).toBe('u-1');
    expect(draft.settings.presets[3]).toMatchObject({
      name: '自定义连接',
      provider: 'openai',
      baseUrl: '',
      model: '',
    });
    expect(draftProblem(draft)).toBe('请填写当前连接的接口地址和模型名称');
    expect(draft.touched).toBe(true);
  });

  it('removing the active preset activates the first remaining one; the last one stays', () => {
    let draft = startDraft({ ...parseSettings(null).settings, activeId: 'legacy-openai' });
    draft = removeActive(draft);
    expect(draft.settings.presets.map((p) => p.id)).toEqual(['legacy-claude', 'legacy-ollama']);
    expect(draft.settings.activeId).toBe('legacy-claude');
    draft = removeActive(removeActive(draft));
    expect(draft.settings.presets.map((p) => p.id)).toEqual(['legacy-ollama']);
  });

  it('switching a fresh migrated Claude preset to OpenAI renames it and takes the OpenAI defaults', () => {
    const draft = setProvider(startDraft(parseSettings(null).settings), 'openai');
    expect(draft.settings.presets[0]).toMatchObject({
      name: 'OpenAI / 中转',
      baseUrl: 'https://api.openai.com/v1',
      model: 'gpt-4.1-mini',
    });
    expect(draftProblem(draft)).toBeNull();
  });
});
