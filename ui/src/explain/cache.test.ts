import { describe, expect, it, vi } from 'vitest';
import type { KeyValueStorage, NamedLocks } from '../recent/store';
import { CACHE_CLEARED, CACHE_KEY, CLEAR_FAILED, ExplanationCache, parseCache } from './cache';
import { cacheKey, connectionScope, excerptId } from './keys';
import type { ModelConnection } from './request';

function memoryStorage(options: { quotaBytes?: number } = {}) {
  const data = new Map<string, string>();
  const storage: KeyValueStorage & { refuse: boolean } = {
    refuse: false,
    getItem: (key) => data.get(key) ?? null,
    setItem(key, value) {
      if (this.refuse) throw new Error('SecurityError');
      if (options.quotaBytes !== undefined && value.length > options.quotaBytes) {
        throw new DOMException('full', 'QuotaExceededError');
      }
      data.set(key, value);
    },
  };
  return { storage, data };
}

// Exclusive locks by name, shared by the windows given the same instance; each hands over
// asynchronously, as the platform's do.
function namedLocks(): NamedLocks & { names: string[] } {
  const tails = new Map<string, Promise<unknown>>();
  const names: string[] = [];
  return {
    names,
    request(name, task) {
      names.push(name);
      const run = (tails.get(name) ?? Promise.resolve())
        .then(() => new Promise((r) => setTimeout(r, 0)))
        .then(task);
      tails.set(
        name,
        run.catch(() => undefined),
      );
      return run;
    },
  };
}

const answer = (text: string) => () => Promise.resolve(text);
const stored = (data: Map<string, string>) => parseCache(data.get(CACHE_KEY) ?? null);

describe('cache keys', () => {
  const preset: ModelConnection = {
    id: 'legacy-claude',
    provider: 'claude',
    baseUrl: ' https://api.anthropic.com ',
    model: ' claude-sonnet-4-5 ',
    auth: 'x-api-key',
  };

  it('digest the compact JSON of provider, model, prompt id with scope, and the texts', async () => {
    expect(connectionScope(preset)).toBe('["legacy-claude","https://api.anthropic.com","x-api-key"]');
    expect(connectionScope({ ...preset, provider: 'openai', auth: undefined })).toBe(
      '["legacy-claude","https://api.anthropic.com",null]',
    );
    // sha256 of ["claude","claude-sonnet-4-5","review-3[\"legacy-claude\",\"https://api.anthropic.com\",\"x-api-key\"]","原 \"a\"","b\n"]
    expect(await cacheKey(preset, 'review-3', '原 "a"', 'b\n')).toBe(
      'a172c8d63eabef34cc4996b35435fa09424fa1700dbed0e234affb7ee0cc5bae',
    );
    // sha256 of ["a","b"]
    expect(await excerptId('a', 'b')).toBe(
      '0473ef2dc0d324ab659d3580c1134e9d812035905c4781fdd6d529b0c6860e13',
    );
    expect(await cacheKey({ ...preset, model: 'other' }, 'review-3', 'a', 'b')).not.toBe(
      await cacheKey(preset, 'review-3', 'a', 'b'),
    );
  });
});

describe('ExplanationCache', () => {
  it('answers a stored key from the cache, and a forced one anew, replacing it', async () => {
    const { storage, data } = memoryStorage();
    const cache = new ExplanationCache({ storage, locks: namedLocks() });
    const producer = vi.fn(answer('first'));
    expect(await cache.resolve('k', producer, { excerpt: 'e' })).toEqual({ note: 'first', cached: false });
    expect(await cache.resolve('k', producer)).toEqual({ note: 'first', cached: true });
    expect(producer).toHaveBeenCalledTimes(1);
    expect(await cache.resolve('k', answer('second'), { force: true })).toEqual({
      note: 'second',
      cached: false,
    });
    expect(stored(data)).toEqual({ generation: '', entries: [['k', 'second']], excerpts: { k: 'e' } });
  });

  it('shares a request in flight within a window, and across windows through the per-key lock', async () => {
    const { storage } = memoryStorage();
    const locks = namedLocks();
    const one = new ExplanationCache({ storage, locks });
    const two = new ExplanationCache({ storage, locks });
    let release!: (text: string) => void;
    const producer = vi.fn(() => new Promise<string>((resolve) => (release = resolve)));
    const first = one.resolve('k', producer);
    const again = one.resolve('k', producer);
    const other = two.resolve('k', producer);
    await vi.waitFor(() => expect(producer).toHaveBeenCalled());
    release('answer');
    expect(await Promise.all([first, again, other])).toEqual([
      { note: 'answer', cached: false },
      { note: 'answer', cached: false },
      { note: 'answer', cached: true },
    ]);
    expect(producer).toHaveBeenCalledTimes(1);
    expect(locks.names).toContain(`${CACHE_KEY}::k`);
  });

  it('keeps the 200 most recently used answers', async () => {
    const { storage, data } = memoryStorage();
    const cache = new ExplanationCache({ storage });
    for (let i = 0; i < 200; i++) await cache.resolve(`k${i}`, answer(`a${i}`), { excerpt: `e${i}` });
    await cache.resolve('k0', answer('unused'));
    await cache.resolve('k200', answer('a200'));
    const { entries, excerpts } = stored(data);
    expect(entries).toHaveLength(200);
    expect(entries.map(([key]) => key)).not.toContain('k1');
    expect(entries.slice(-2)).toEqual([
      ['k0', 'a0'],
      ['k200', 'a200'],
    ]);
    expect(excerpts.k1).toBeUndefined();
    expect(excerpts.k0).toBe('e0');
  });

  it('sheds the older half while storage is full', async () => {
    const { storage, data } = memoryStorage({ quotaBytes: 400 });
    const cache = new ExplanationCache({ storage });
    for (let i = 0; i < 8; i++) await cache.resolve(`k${i}`, answer('x'.repeat(40)));
    const keys = stored(data).entries.map(([key]) => key);
    expect(keys.at(-1)).toBe('k7');
    expect(keys.length).toBeLessThan(8);
    expect(data.get(CACHE_KEY)!.length).toBeLessThanOrEqual(400);
  });

  it('fails a call when the cache was cleared before its lookup, and does not store a late answer', async () => {
    const { storage, data } = memoryStorage();
    const cache = new ExplanationCache({ storage, random: () => [1, 2, 3, 4] });
    const before = cache.generation;
    await cache.clear();
    expect(cache.generation).toBe('1-2-3-4');
    await expect(cache.resolve('k', answer('a'), { generation: before })).rejects.toThrow(CACHE_CLEARED);

    let release!: (text: string) => void;
    const pending = cache.resolve('late', () => new Promise<string>((resolve) => (release = resolve)));
    await vi.waitFor(() => expect(release).toBeDefined());
    const other = new ExplanationCache({ storage, random: () => [5, 6, 7, 8] });
    await other.clear();
    release('answer');
    expect(await pending).toEqual({ note: 'answer', cached: false });
    expect(stored(data)).toEqual({ generation: '5-6-7-8', entries: [], excerpts: {} });
  });

  it('resets on another window’s clear or storage cleared, not on its new answers', async () => {
    const { storage, data } = memoryStorage();
    const one = new ExplanationCache({ storage });
    const two = new ExplanationCache({ storage });
    await two.resolve('k', answer('a'));
    one.storageChanged(CACHE_KEY);
    expect(one.resetCount).toBe(0);
    await two.clear();
    one.storageChanged(CACHE_KEY);
    expect(one.resetCount).toBe(1);
    data.clear();
    one.storageChanged(null);
    expect(one.resetCount).toBe(2);
    one.storageChanged('quillo.settings.v1');
    expect(one.resetCount).toBe(2);
  });

  it('keeps answers in memory when storage refuses writes, and merges them once it can', async () => {
    const { storage, data } = memoryStorage();
    const one = new ExplanationCache({ storage });
    const two = new ExplanationCache({ storage });
    await one.resolve('shared', answer('old'));
    storage.refuse = true;
    await one.resolve('mine', answer('m'), { excerpt: 'em' });
    expect(one.lookup('mine')).toBe('m');
    expect(await one.clear().catch((error: Error) => error.message)).toBe(CLEAR_FAILED);
    expect(one.lookup('mine')).toBeUndefined();

    // A refused write of the same generation merges into what another window stored.
    const three = new ExplanationCache({ storage });
    storage.refuse = false;
    await two.resolve('theirs', answer('t'));
    storage.refuse = true;
    await three.resolve('mine', answer('m3'), { excerpt: 'e3' });
    storage.refuse = false;
    await two.resolve('later', answer('l'));
    expect(three.snapshot()).toEqual({
      generation: '',
      entries: [
        ['shared', 'old'],
        ['theirs', 't'],
        ['later', 'l'],
        ['mine', 'm3'],
      ],
      excerpts: { mine: 'e3' },
    });
    expect(stored(data).entries.map(([key]) => key)).toEqual(['shared', 'theirs', 'later']);
  });

  it('reads stored data defensively', () => {
    expect(parseCache('{"generation":3,"entries":[]}')).toEqual({
      generation: '',
      entries: [],
      excerpts: {},
    });
    expect(parseCache('nope')).toEqual({ generation: '', entries: [], excerpts: {} });
    expect(
      parseCache(
        '{"generation":"g","entries":[["a","x"],["b"],["c",1],"d",["e","y"]],"excerpts":{"a":"i","zz":"j","e":2}}',
      ),
    ).toEqual({
      generation: 'g',
      entries: [
        ['a', 'x'],
        ['e', 'y'],
      ],
      excerpts: { a: 'i' },
    });
  });
});
