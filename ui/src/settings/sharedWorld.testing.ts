// For tests: the storage and Web Locks that a window's stores share with other windows, and a
// keyring like the host's.
import type { SecretStore } from './secrets';
import { SettingsStore, type NamedLocks } from './settingsStore';
import { SETTINGS_KEY } from './storedSettings';

// The storage and locks two windows share, and a keyring like the host's (keys by id).
export function sharedWorld(initial: string | null = null) {
  const items = new Map<string, string>();
  if (initial !== null) items.set(SETTINGS_KEY, initial);
  const storage = {
    getItem: (key: string) => items.get(key) ?? null,
    setItem: (key: string, value: string) => void items.set(key, value),
  };
  let tail: Promise<unknown> = Promise.resolve();
  const locks: NamedLocks = {
    request: (_name, task) => {
      const run = tail.then(task, task);
      tail = run.catch(() => undefined);
      return run;
    },
  };
  const keys = new Map<string, string>();
  const failing = new Set<string>();
  const secrets: SecretStore = {
    volatile: false,
    read: async (id) => keys.get(id) ?? '',
    write: async (id, key) => {
      if (failing.has(id)) throw '无法访问系统密钥环（2），请解锁后重试';
      keys.set(id, key);
    },
    remove: async (id) => void keys.delete(id),
  };
  const stored = () => items.get(SETTINGS_KEY) ?? '';
  const window = async () => {
    const store = new SettingsStore({ storage, locks, secrets });
    await store.load();
    return store;
  };
  return { items, keys, failing, stored, window, storage, locks, secrets };
}
