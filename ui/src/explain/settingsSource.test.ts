import { describe, expect, it, vi } from 'vitest';
import { SettingsStore } from '../settings/settingsStore';
import { sharedWorld } from '../settings/sharedWorld.testing';
import { SETTINGS_KEY } from '../settings/storedSettings';
import { PROBE_TEXT, ReviewAssistant, SETTINGS_NOT_READY } from './assistant';
import { ExplanationCache } from './cache';
import type { ModelPost, ModelRequest } from './request';
import { settingsSource } from './settingsSource';

const relay = {
  id: 'relay',
  name: '中转',
  provider: 'openai',
  baseUrl: 'https://relay.example/v1',
  model: 'm1',
  hasKey: true,
};
const local = {
  id: 'local',
  name: '本机',
  provider: 'ollama',
  baseUrl: 'http://127.0.0.1:11434',
  model: 'q',
  hasKey: false,
};
const storedText = JSON.stringify({ schema: 2, revision: 3, activeId: 'relay', presets: [relay, local] });

// A window's store and an assistant that reads it, answering every request with a tag.
function setup(status = 200) {
  const world = sharedWorld(storedText);
  world.keys.set('relay', 'sk-relay');
  const store = new SettingsStore({ storage: world.storage, locks: world.locks, secrets: world.secrets });
  const sent: ModelRequest[] = [];
  const post = vi.fn<ModelPost>(async (request) => {
    sent.push(request);
    const content = '{"tag":"数据变更","impact":"影响"}';
    return [status, JSON.stringify({ choices: [{ message: { content } }], message: { content } })];
  });
  const cache = new ExplanationCache({});
  const assistant = new ReviewAssistant({ cache, post, ...settingsSource(store) });
  return { world, store, assistant, sent, post, cache };
}

describe('the assistant reads the window’s settings store', () => {
  it('refuses before the settings are loaded, then follows the active preset of any window', async () => {
    const { world, store, assistant, sent } = setup();
    await expect(assistant.explain('a', 'b')).rejects.toThrow(SETTINGS_NOT_READY);
    expect(sent).toHaveLength(0);

    await store.load();
    await assistant.explain('a', 'b');
    expect(sent[0].url).toBe('https://relay.example/v1/chat/completions');
    expect(sent[0].headers.Authorization).toBe('Bearer sk-relay');

    // Another window activates the local connection; this one hears of it through storage.
    const seen = vi.fn();
    assistant.subscribe(seen);
    const scope = assistant.aiScope;
    const other = await world.window();
    await other.activatePreset('local');
    store.storageChanged(SETTINGS_KEY);
    await vi.waitFor(() => expect(assistant.modelName).toBe('本机'));
    expect(seen).toHaveBeenCalled();
    expect(assistant.aiScope).not.toBe(scope);

    const { cached } = await assistant.explain('a', 'b');
    expect(cached).toBe(false);
    expect(sent[1].url).toBe('http://127.0.0.1:11434/api/chat');
    expect(sent[1].headers.Authorization).toBeUndefined();
  });
});

describe('testConnection', () => {
  // [what, the preset as edited, the key being typed, the Authorization sent or the failure]
  const cases: [string, object, string | undefined, string | undefined | Error][] = [
    ['the stored key for the same origin', {}, undefined, 'Bearer sk-relay'],
    [
      'the stored key when only the path changed',
      { baseUrl: 'https://relay.example/v2' },
      undefined,
      'Bearer sk-relay',
    ],
    ['no stored key on another host', { baseUrl: 'https://elsewhere.example/v1' }, undefined, undefined],
    ['the key being typed before the stored one', {}, 'sk-typed', 'Bearer sk-typed'],
    ['no key once the typed edit clears it', {}, '', undefined],
    [
      'a base URL with a query refused before sending',
      { baseUrl: 'https://relay.example/v1?key=x' },
      undefined,
      new Error('请填写 HTTP(S) 接口地址，密钥请填在 API Key 一栏'),
    ],
    [
      'a blank model refused before sending',
      { model: ' ' },
      undefined,
      new Error('请填写中转站提供的模型名称'),
    ],
  ];
  it.each(cases)('%s', async (_what, edit, typed, expected) => {
    const { store, assistant, sent, cache } = setup();
    await store.load();
    const preset = { ...store.getState().settings.presets[0], ...edit };
    const outcome = assistant.testConnection(preset, typed);
    if (expected instanceof Error) {
      await expect(outcome).rejects.toSatisfy(
        (failure: unknown) => (failure instanceof Error ? failure.message : failure) === expected.message,
      );
      expect(sent).toHaveLength(0);
      return;
    }
    await outcome;
    expect(sent).toHaveLength(1);
    expect(sent[0].headers.Authorization).toBe(expected);
    // The probe alone, no system prompt; nothing reaches the explanation cache.
    expect(sent[0].body.messages).toEqual([{ role: 'user', content: PROBE_TEXT }]);
    expect(cache.snapshot().entries).toEqual([]);
  });

  it('fails with the status text of the answer', async () => {
    const { store, assistant } = setup(401);
    await store.load();
    await expect(assistant.testConnection(store.getState().settings.presets[0])).rejects.toThrow(
      'HTTP 401 · 认证失败，请核对 API Key 和认证方式',
    );
  });
});
