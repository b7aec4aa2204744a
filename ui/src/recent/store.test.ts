import { describe, expect, it } from 'vitest';
import { makeRecentEntry, RECENT_KEY } from './entry';
import { RecentStore, type KeyValueStorage, type NamedLocks } from './store';

const pair = (a: string, b: string, opened: number) =>
  makeRecentEntry(
    [
      { name: a, path: `/d/${a}`, family: 'text' },
      { name: b, path: `/d/${b}`, family: 'text' },
    ],
    'split',
    opened,
  );

function memoryStorage(initial: Record<string, string> = {}) {
  const data = new Map(Object.entries(initial));
  const storage: KeyValueStorage & { failWrites: boolean } = {
    failWrites: false,
    getItem: (key) => data.get(key) ?? null,
    setItem(key, value) {
      if (this.failWrites) throw new Error('QuotaExceededError');
      data.set(key, value);
    },
  };
  return { storage, data };
}

// An exclusive lock that hands itself over asynchronously, as the platform's does.
function fakeLocks() {
  const names: string[] = [];
  let tail: Promise<unknown> = Promise.resolve();
  const locks: NamedLocks = {
    request(name, task) {
      names.push(name);
      const run = tail.then(() => new Promise((r) => setTimeout(r, 0))).then(task);
      tail = run.catch(() => undefined);
      return run;
    },
  };
  return { locks, names };
}

const titles = (store: RecentStore) => store.getState().map((e) => e.title);

describe('RecentStore', () => {
  it('loads what is stored at start, tolerating bad data', () => {
    const { storage } = memoryStorage({ [RECENT_KEY]: JSON.stringify([pair('a', 'b', 1), 42]) });
    expect(titles(new RecentStore({ storage }))).toEqual(['a ⇄ b']);
    expect(titles(new RecentStore({ storage: memoryStorage({ [RECENT_KEY]: '[' }).storage }))).toEqual([]);
  });

  it('changes the stored list, not a stale window copy, under the shared lock', async () => {
    const { storage, data } = memoryStorage();
    const { locks, names } = fakeLocks();
    const one = new RecentStore({ storage, locks });
    const two = new RecentStore({ storage, locks });
    // Both windows record at once; neither has seen the other's change.
    await Promise.all([one.add(pair('a', 'b', 1)), two.add(pair('c', 'd', 2))]);
    expect(loadTitles(data.get(RECENT_KEY))).toEqual(['c ⇄ d', 'a ⇄ b']);
    expect(titles(two)).toEqual(['c ⇄ d', 'a ⇄ b']);
    // Removing in the first window keeps the second window's entry.
    await one.remove(pair('a', 'b', 0).id);
    expect(loadTitles(data.get(RECENT_KEY))).toEqual(['c ⇄ d']);
    expect(names.every((name) => name === RECENT_KEY)).toBe(true);
    expect(names).toHaveLength(3);
  });

  it('reloads on a change of its key or a clear of the storage, and ignores other keys', async () => {
    const { storage, data } = memoryStorage();
    const store = new RecentStore({ storage });
    let notified = 0;
    store.subscribe(() => notified++);
    data.set(RECENT_KEY, JSON.stringify([pair('a', 'b', 1)]));
    store.storageChanged('quillo.settings.v1');
    expect(titles(store)).toEqual([]);
    store.storageChanged(RECENT_KEY);
    expect(titles(store)).toEqual(['a ⇄ b']);
    data.clear();
    store.storageChanged(null);
    expect(titles(store)).toEqual([]);
    expect(notified).toBe(2);
  });

  it('keeps the new list in the window when the write fails', async () => {
    const { storage, data } = memoryStorage();
    storage.failWrites = true;
    const store = new RecentStore({ storage });
    await store.add(pair('a', 'b', 1));
    expect(titles(store)).toEqual(['a ⇄ b']);
    expect(data.has(RECENT_KEY)).toBe(false);
  });

  it('clears everything, and works without storage or locks', async () => {
    const { storage } = memoryStorage({ [RECENT_KEY]: JSON.stringify([pair('a', 'b', 1)]) });
    const store = new RecentStore({ storage });
    await store.clear();
    expect(storage.getItem(RECENT_KEY)).toBe('[]');
    const bare = new RecentStore({});
    await bare.add(pair('a', 'b', 1));
    await bare.add(pair('c', 'd', 2));
    // Without storage the window's own list keeps growing.
    expect(titles(bare)).toEqual(['c ⇄ d', 'a ⇄ b']);
  });
});

function loadTitles(text: string | undefined): string[] {
  return (JSON.parse(text ?? '[]') as { title: string }[]).map((e) => e.title);
}
