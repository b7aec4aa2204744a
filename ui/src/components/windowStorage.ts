// What every window's stores (recent comparisons, settings, the explanation cache) take from the
// page: its localStorage — absent where the page may not use it — and the Web Locks all windows
// of the app share (one web context), when the web view has them; and the `storage` events by
// which another window's change reaches this one.

export interface WindowStorage {
  storage?: Storage;
  locks?: { request<T>(name: string, task: () => Promise<T> | T): Promise<T> };
}

export function windowStorage(): WindowStorage {
  let storage: Storage | undefined;
  try {
    storage = window.localStorage;
  } catch {
    storage = undefined;
  }
  const lockManager = typeof navigator !== 'undefined' ? navigator.locks : undefined;
  const locks = lockManager
    ? {
        request: <T>(name: string, task: () => Promise<T> | T) =>
          lockManager.request(name, { mode: 'exclusive' }, task) as Promise<T>,
      }
    : undefined;
  return { storage, locks };
}

// Calls `changed` with the key another window changed in `storage` (null: it cleared it all).
export function onOtherWindowsChange(storage: Storage | undefined, changed: (key: string | null) => void) {
  window.addEventListener('storage', (event) => {
    if (event.storageArea === null || event.storageArea === storage) changed(event.key);
  });
}
