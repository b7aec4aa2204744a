// The settings store of a window in the web view: its localStorage, the Web Locks every window
// of the app shares (one web context, so one lock manager and one storage), the host's keyring,
// and a reload whenever another window changes the stored settings or clears the storage.
import { hostSecretStore } from './secrets';
import { SettingsStore, type KeyValueStorage, type NamedLocks } from './settingsStore';

export function browserSettingsStore(): SettingsStore {
  let storage: KeyValueStorage | undefined;
  try {
    storage = window.localStorage;
  } catch {
    storage = undefined;
  }
  const lockManager = typeof navigator !== 'undefined' ? navigator.locks : undefined;
  const locks: NamedLocks | undefined = lockManager
    ? { request: (name, task) => lockManager.request(name, { mode: 'exclusive' }, task) }
    : undefined;
  const store = new SettingsStore({ storage, locks, secrets: hostSecretStore() });
  window.addEventListener('storage', (event) => {
    if (event.storageArea === null || event.storageArea === storage) store.storageChanged(event.key);
  });
  return store;
}
