import { describe, expect, it } from 'vitest';
import { volatileSecretStore } from './secrets';
import { SETTINGS_TEXTS, SettingsStore } from './settingsStore';
import { sharedWorld } from './sharedWorld.testing';
import { parseSettings, SETTINGS_KEY, type Settings } from './storedSettings';
import { defaultPreset } from './presets';

const settingsOf = (store: SettingsStore) => store.getState().settings;
const withPreset = (settings: Settings, id: string, change: object): Settings => ({
  ...settings,
  presets: settings.presets.map((preset) => (preset.id === id ? { ...preset, ...change } : preset)),
});

describe('loading', () => {
  it('migrates the older layout: three presets, the key moved to the keyring and gone from storage', async () => {
    const world = sharedWorld(
      JSON.stringify({
        provider: 'openai',
        providers: { openai: { baseUrl: 'https://relay.example/v1', model: 'gpt-x', apiKey: 'sk-secret' } },
        theme: 'dark',
        sendContextOnly: true,
      }),
    );
    const store = await world.window();
    const settings = settingsOf(store);
    expect(store.getState().storageState).toBe('ready');
    expect(settings.presets.map((p) => [p.id, p.name, p.hasKey])).toEqual([
      ['legacy-claude', 'Claude', false],
      ['legacy-openai', 'OpenAI / 中转', true],
      ['legacy-ollama', '本地 Ollama', false],
    ]);
    expect(settings.activeId).toBe('legacy-openai');
    expect(settings.theme).toBe('dark');
    expect(world.keys.get('legacy-openai')).toBe('sk-secret');
    expect(world.stored()).not.toContain('sk-secret');
    expect(JSON.parse(world.stored()).schema).toBe(2);
  });

  it('keeps a plain-text key in storage while the keyring refuses it, and moves it on a later load', async () => {
    const world = sharedWorld(JSON.stringify({ provider: 'claude', apiKey: 'k1' }));
    world.failing.add('legacy-claude');
    const first = await world.window();
    expect(settingsOf(first).presets[0].hasKey).toBe(false);
    expect(world.stored()).toContain('k1');
    world.failing.clear();
    await first.reload();
    expect(world.keys.get('legacy-claude')).toBe('k1');
    expect(world.stored()).not.toContain('k1');
  });

  it('empties a base URL without a valid origin and clears its key flag', async () => {
    const stored = parseSettings(null).settings;
    const world = sharedWorld(
      JSON.stringify(withPreset(stored, 'legacy-claude', { baseUrl: 'not a url', hasKey: true })),
    );
    world.keys.set('legacy-claude', 'k');
    const preset = settingsOf(await world.window()).presets[0];
    expect(preset).toMatchObject({ baseUrl: '', hasKey: false });
  });

  it('a key flag without a key in the keyring is cleared', async () => {
    const stored = parseSettings(null).settings;
    const world = sharedWorld(JSON.stringify(withPreset(stored, 'legacy-ollama', { hasKey: true })));
    expect(settingsOf(await world.window()).presets[2].hasKey).toBe(false);
  });

  it('a storage that cannot be read fails the load and keeps the settings in use', async () => {
    const world = sharedWorld(JSON.stringify({ theme: 'light' }));
    const store = new SettingsStore({
      storage: {
        getItem: world.storage.getItem,
        setItem: () => {
          throw new DOMException('quota');
        },
      },
      secrets: world.secrets,
    });
    await store.load();
    expect(store.getState().storageState).toBe('failed');
    expect(settingsOf(store).theme).toBe('light');
    await expect(store.cycleTheme()).rejects.toBe(SETTINGS_TEXTS.notReady);
  });
});

describe('saving', () => {
  it('refuses a save from a window holding settings another window has replaced', async () => {
    const world = sharedWorld();
    const a = await world.window();
    const b = await world.window();
    await a.cycleTheme();
    await expect(b.cycleTheme()).rejects.toBe(SETTINGS_TEXTS.stale);
    b.storageChanged(SETTINGS_KEY);
    await b.cycleTheme();
    expect(JSON.parse(world.stored())).toMatchObject({ theme: 'dark', revision: 2 });
  });

  it('two windows saving at once: one lands, the other is refused, nothing is lost silently', async () => {
    const world = sharedWorld();
    const a = await world.window();
    const b = await world.window();
    const results = await Promise.allSettled([
      a.save({ ...settingsOf(a), defaultViews: { ...settingsOf(a).defaultViews, text: 'uni' } }),
      b.save({ ...settingsOf(b), theme: 'dark' }),
    ]);
    expect(results.map((r) => r.status)).toEqual(['fulfilled', 'rejected']);
    expect((results[1] as PromiseRejectedResult).reason).toBe(SETTINGS_TEXTS.stale);
    expect(JSON.parse(world.stored())).toMatchObject({
      revision: 1,
      theme: 'system',
      defaultViews: { text: 'uni' },
    });
  });

  it.each([
    ['no preset', (s: Settings) => ({ ...s, presets: [] }), SETTINGS_TEXTS.needActive],
    ['active id names none', (s: Settings) => ({ ...s, activeId: 'gone' }), SETTINGS_TEXTS.needActive],
    [
      'blank name',
      (s: Settings) => withPreset(s, 'legacy-claude', { name: '  ' }),
      SETTINGS_TEXTS.needActive,
    ],
    [
      'base URL with a query',
      (s: Settings) => withPreset(s, 'legacy-openai', { baseUrl: 'https://relay.example/v1?key=sk' }),
      '请填写 HTTP(S) 接口地址，密钥请填在 API Key 一栏',
    ],
  ])('refuses: %s', async (_why, edit, message) => {
    const world = sharedWorld();
    const store = await world.window();
    const before = world.stored();
    await expect(store.save(edit(settingsOf(store)))).rejects.toBe(message);
    expect(world.stored()).toBe(before);
  });

  it('refuses a key for a preset without a usable base URL', async () => {
    const world = sharedWorld();
    const store = await world.window();
    const next = withPreset(settingsOf(store), 'legacy-openai', { baseUrl: '' });
    await expect(store.save(next, new Map([['legacy-openai', 'sk']]))).rejects.toBe(
      SETTINGS_TEXTS.needUrlForKey,
    );
    expect(world.keys.size).toBe(0);
  });

  it('a new host drops the key unless one is typed; a new path keeps it', async () => {
    const world = sharedWorld();
    const store = await world.window();
    await store.save(settingsOf(store), new Map([['legacy-openai', 'sk-1']]));
    expect(world.keys.get('legacy-openai')).toBe('sk-1');
    expect(world.stored()).not.toContain('sk-1');

    await store.save(
      withPreset(settingsOf(store), 'legacy-openai', { baseUrl: 'https://api.openai.com/v2' }),
    );
    expect(world.keys.get('legacy-openai')).toBe('sk-1');
    expect(settingsOf(store).presets[1].hasKey).toBe(true);

    await store.save(withPreset(settingsOf(store), 'legacy-openai', { baseUrl: 'https://relay.example/v1' }));
    expect(world.keys.has('legacy-openai')).toBe(false);
    expect(settingsOf(store).presets[1].hasKey).toBe(false);

    await store.save(
      withPreset(settingsOf(store), 'legacy-openai', { baseUrl: 'https://other.example/v1' }),
      new Map([['legacy-openai', 'sk-2']]),
    );
    expect(world.keys.get('legacy-openai')).toBe('sk-2');
  });

  it('deleting a preset deletes its key; an empty edit deletes a key', async () => {
    const world = sharedWorld();
    const store = await world.window();
    await store.save(
      settingsOf(store),
      new Map([
        ['legacy-claude', 'a'],
        ['legacy-ollama', 'b'],
      ]),
    );
    const next = settingsOf(store);
    await store.save(
      { ...next, activeId: 'legacy-openai', presets: next.presets.filter((p) => p.id !== 'legacy-claude') },
      new Map([['legacy-ollama', '']]),
    );
    expect([...world.keys.keys()]).toEqual([]);
    expect(settingsOf(store).presets.map((p) => p.id)).toEqual(['legacy-openai', 'legacy-ollama']);
  });

  it('a keyring failure part-way undoes the keys already changed and leaves storage alone', async () => {
    const world = sharedWorld();
    const store = await world.window();
    await store.save(settingsOf(store), new Map([['legacy-claude', 'old']]));
    const before = world.stored();
    world.failing.add('legacy-ollama');
    await expect(
      store.save(
        settingsOf(store),
        new Map([
          ['legacy-claude', 'new'],
          ['legacy-ollama', 'x'],
        ]),
      ),
    ).rejects.toBe('无法访问系统密钥环（2），请解锁后重试');
    expect(world.keys.get('legacy-claude')).toBe('old');
    expect(world.stored()).toBe(before);
  });

  it('activating a preset and cycling the theme save through the revision', async () => {
    const world = sharedWorld();
    const store = await world.window();
    await store.activatePreset('legacy-ollama');
    await store.activatePreset('missing');
    const themes: string[] = [];
    for (let i = 0; i < 3; i += 1) {
      await store.cycleTheme();
      themes.push(settingsOf(store).theme);
    }
    expect(themes).toEqual(['light', 'dark', 'system']);
    expect(JSON.parse(world.stored())).toMatchObject({ activeId: 'legacy-ollama', revision: 4 });
  });
});

describe('reading the key for a request', () => {
  it('gives the unsaved key, the stored key for the same origin, or nothing', async () => {
    const world = sharedWorld();
    const store = await world.window();
    await store.save(settingsOf(store), new Map([['legacy-claude', 'stored']]));
    const claude = settingsOf(store).presets[0];
    expect(await store.readKey(claude)).toBe('stored');
    expect(await store.readKey(claude, 'typed')).toBe('typed');
    expect(await store.readKey({ ...claude, baseUrl: 'https://elsewhere.example' })).toBe('');
    expect(await store.readKey(defaultPreset('openai', 'not-stored'))).toBe('');
    await expect(store.readKey({ ...claude, baseUrl: 'ftp://x' })).rejects.toBe(
      '请填写 HTTP(S) 接口地址，密钥请填在 API Key 一栏',
    );
  });

  it('a page-lifetime store never marks keys as stored and forgets a key asked for by another origin', async () => {
    const secrets = volatileSecretStore();
    const world = sharedWorld();
    const store = new SettingsStore({ storage: world.storage, locks: world.locks, secrets });
    await store.load();
    await store.save(settingsOf(store), new Map([['legacy-openai', 'sk']]));
    expect(settingsOf(store).presets[1].hasKey).toBe(true);
    expect(JSON.parse(world.stored()).presets[1].hasKey).toBe(false);
    expect(await secrets.read('legacy-openai', 'https://evil.example')).toBe('');
    expect(await secrets.read('legacy-openai', 'https://api.openai.com')).toBe('');
  });
});
