import { describe, expect, it } from 'vitest';
import { baseUrlProblem, originOf, switchProvider } from './presets';
import { parseDefaultViews, parseSettings, parseTheme, serialiseSettings } from './storedSettings';

describe('stored settings read by every window', () => {
  it.each([
    ['nothing stored', null, { text: 'split', document: 'original', table: 'aligned', image: 'curtain' }],
    ['not JSON', '{oops', { text: 'split', document: 'original', table: 'aligned', image: 'curtain' }],
    ['an array', '[1]', { text: 'split', document: 'original', table: 'aligned', image: 'curtain' }],
    [
      'every group chosen',
      '{"defaultViews":{"text":"uni","document":"redline","table":"address","image":"pixel"}}',
      { text: 'uni', document: 'redline', table: 'address', image: 'pixel' },
    ],
    [
      'modes of another group, or unknown, fall back per group',
      '{"defaultViews":{"text":"ov","document":"pixels","table":"plain","image":7}}',
      { text: 'split', document: 'pixels', table: 'aligned', image: 'curtain' },
    ],
    [
      'defaultViews not an object',
      '{"defaultViews":"uni"}',
      { text: 'split', document: 'original', table: 'aligned', image: 'curtain' },
    ],
  ])('%s', (_why, text, expected) => {
    expect(parseDefaultViews(text)).toEqual(expected);
  });

  it.each([
    [null, 'system'],
    ['{"theme":"dark"}', 'dark'],
    ['{"theme":"light"}', 'light'],
    ['{"theme":"Dark"}', 'system'],
    ['"dark"', 'system'],
  ])('theme of %s is %s', (text, expected) => {
    expect(parseTheme(text)).toBe(expected);
  });
});

const schema2 = (presets: unknown[], extra: object = {}) => JSON.stringify({ schema: 2, presets, ...extra });

describe('stored presets', () => {
  it.each([
    [
      'the second of two presets with one id is dropped',
      schema2([
        { id: 'p1', provider: 'openai', name: 'first' },
        { id: 'p1', provider: 'claude', name: 'second' },
      ]),
      [['p1', 'first', 'openai']],
    ],
    [
      'bad entries are skipped: not an object, bad id, unknown provider',
      schema2([
        7,
        { id: 'has space', provider: 'openai' },
        { id: 'x'.repeat(81), provider: 'openai' },
        { id: 'ok', provider: 'gemini' },
        { id: 'ok', provider: 'ollama' },
      ]),
      [['ok', '本地 Ollama', 'ollama']],
    ],
    [
      'a blank name reads as the provider label; names are trimmed',
      schema2([
        { id: 'a', provider: 'claude', name: '   ' },
        { id: 'b', provider: 'openai', name: ' 中转 ' },
      ]),
      [
        ['a', 'Claude', 'claude'],
        ['b', '中转', 'openai'],
      ],
    ],
    [
      'a migrated preset named after the protocol its id names shows its own label',
      schema2([{ id: 'legacy-claude', provider: 'openai', name: 'Claude' }]),
      [['legacy-claude', 'OpenAI / 中转', 'openai']],
    ],
    [
      'no usable preset falls back to the three migrated ones',
      schema2([{ id: '', provider: 'openai' }]),
      [
        ['legacy-claude', 'Claude', 'claude'],
        ['legacy-openai', 'OpenAI / 中转', 'openai'],
        ['legacy-ollama', '本地 Ollama', 'ollama'],
      ],
    ],
  ])('%s', (_why, text, expected) => {
    expect(parseSettings(text).settings.presets.map((p) => [p.id, p.name, p.provider])).toEqual(expected);
  });

  it('fills defaults, keeps only a stored true key flag, and picks the active preset', () => {
    const { settings } = parseSettings(
      schema2(
        [
          { id: 'c', provider: 'claude', auth: 'bearer', hasKey: 'yes' },
          { id: 'o', provider: 'openai', model: 'm', baseUrl: 'https://relay.example/v1', hasKey: true },
        ],
        { activeId: 'missing', provider: 'openai', revision: 2.5 },
      ),
    );
    expect(settings.presets[0]).toEqual({
      id: 'c',
      name: 'Claude',
      provider: 'claude',
      baseUrl: 'https://api.anthropic.com',
      model: 'claude-sonnet-4-5',
      auth: 'bearer',
      hasKey: false,
    });
    expect(settings.presets[1]).toMatchObject({ model: 'm', hasKey: true });
    expect(settings.presets[1].auth).toBeUndefined();
    // The stored active id names none: the first preset of the older layout's provider.
    expect(settings.activeId).toBe('o');
    expect(settings.revision).toBe(0);
  });

  it('the older layout: top-level fields belong to the active provider, keys are set aside', () => {
    const { settings, legacyKeys } = parseSettings(
      JSON.stringify({
        provider: 'ollama',
        baseUrl: 'http://10.0.0.2:11434',
        model: 7,
        apiKey: 'k',
        providers: { claude: { auth: 'bearer', apiKey: '' } },
      }),
    );
    expect(settings.presets.map((p) => [p.baseUrl, p.model, p.hasKey])).toEqual([
      ['https://api.anthropic.com', 'claude-sonnet-4-5', false],
      ['https://api.openai.com/v1', 'gpt-4.1-mini', false],
      ['http://10.0.0.2:11434', 'qwen2.5:14b', true],
    ]);
    expect(settings.presets[0].auth).toBe('bearer');
    expect(settings.activeId).toBe('legacy-ollama');
    expect([...legacyKeys]).toEqual([['legacy-ollama', 'k']]);
  });

  it('serialising with a page-lifetime key store claims no key', () => {
    const { settings } = parseSettings(schema2([{ id: 'o', provider: 'openai', hasKey: true }]));
    expect(JSON.parse(serialiseSettings(settings, true)).presets[0].hasKey).toBe(false);
    expect(parseSettings(serialiseSettings(settings)).settings).toEqual(settings);
  });
});

describe('base URLs', () => {
  it.each([
    ['https://api.example.com/v1', null, 'https://api.example.com'],
    ['  http://127.0.0.1:11434  ', null, 'http://127.0.0.1:11434'],
    ['api.example.com', '请填写完整的接口地址', ''],
    ['', '请填写完整的接口地址', ''],
    ['ftp://files.example/', '请填写 HTTP(S) 接口地址，密钥请填在 API Key 一栏', ''],
    ['https://user:sk@api.example.com', '请填写 HTTP(S) 接口地址，密钥请填在 API Key 一栏', ''],
    ['https://api.example.com/v1?key=sk', '请填写 HTTP(S) 接口地址，密钥请填在 API Key 一栏', ''],
    ['https://api.example.com/v1?', '请填写 HTTP(S) 接口地址，密钥请填在 API Key 一栏', ''],
    ['https://api.example.com/#x', '请填写 HTTP(S) 接口地址，密钥请填在 API Key 一栏', ''],
  ])('%s', (url, problem, origin) => {
    expect(baseUrlProblem(url)).toBe(problem);
    expect(originOf(url)).toBe(origin);
  });
});

describe('switching the protocol', () => {
  const fresh = parseSettings(null).settings.presets[0];
  it('a fresh migrated Claude preset becomes an OpenAI one with its label and defaults', () => {
    expect(switchProvider(fresh, 'openai')).toEqual({
      id: 'legacy-claude',
      name: 'OpenAI / 中转',
      provider: 'openai',
      baseUrl: 'https://api.openai.com/v1',
      model: 'gpt-4.1-mini',
      hasKey: false,
    });
  });

  it('keeps what the user changed and gives Claude its default key header', () => {
    const custom = {
      ...fresh,
      id: 'u',
      name: 'Mine',
      provider: 'openai' as const,
      baseUrl: 'https://relay.example/v1',
      model: 'gpt-4.1-mini',
    };
    delete (custom as { auth?: string }).auth;
    expect(switchProvider(custom, 'claude')).toMatchObject({
      name: 'Mine',
      baseUrl: 'https://relay.example/v1',
      model: 'claude-sonnet-4-5',
      auth: 'x-api-key',
    });
  });
});
