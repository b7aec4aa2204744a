// The window's copy of the recent list, kept in step with the storage all windows share.
//
// Every change (add, remove one, clear) runs as read-modify-write inside the exclusive lock
// named after the key, so two windows recording at once never overwrite each other: the
// stored list is loaded afresh under the lock, changed, written back and becomes this
// window's list. A failed write is ignored (the window keeps the new list). Another window's
// write, or a clear of the whole storage, reloads the list.
import { addRecent, loadRecent, RECENT_KEY, type RecentEntry } from './entry';
import { onOtherWindowsChange, windowStorage } from '../components/windowStorage';

export interface KeyValueStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

// The part of the Web Locks API used here: an exclusive lock held while `task` runs.
export interface NamedLocks {
  request<T>(name: string, task: () => Promise<T> | T): Promise<T>;
}

export interface RecentEnvironment {
  storage?: KeyValueStorage;
  locks?: NamedLocks;
}

export class RecentStore {
  private entries: RecentEntry[];
  private readonly listeners = new Set<() => void>();
  // Changes of this window run one after the other even where no lock exists.
  private queue: Promise<unknown> = Promise.resolve();

  constructor(private readonly env: RecentEnvironment) {
    this.entries = loadRecent(this.read() ?? null);
  }

  getState = (): readonly RecentEntry[] => this.entries;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  add = (entry: RecentEntry): Promise<void> => this.change((list) => addRecent(list, entry));

  remove = (id: string): Promise<void> => this.change((list) => list.filter((entry) => entry.id !== id));

  clear = (): Promise<void> => this.change(() => []);

  reload = (): void => this.set(loadRecent(this.read() ?? null));

  // For `storage` events: a change of our key, or `key` null when the storage was cleared.
  storageChanged = (key: string | null): void => {
    if (key === null || key === RECENT_KEY) this.reload();
  };

  private change(apply: (list: RecentEntry[]) => RecentEntry[]): Promise<void> {
    const step = () => {
      // Without a readable storage the window's own list is the one to change.
      const stored = this.read();
      const next = apply(stored === undefined ? [...this.entries] : loadRecent(stored));
      try {
        this.env.storage?.setItem(RECENT_KEY, JSON.stringify(next));
      } catch {
        // Quota or a storage that refuses writes: this window still shows the change.
      }
      this.set(next);
    };
    const run = () => (this.env.locks ? this.env.locks.request(RECENT_KEY, step) : step());
    const done = this.queue.then(run, run);
    this.queue = done.catch(() => undefined);
    return done;
  }

  // The stored text (null when nothing is stored), or undefined when there is no storage to
  // read.
  private read(): string | null | undefined {
    if (!this.env.storage) return undefined;
    try {
      return this.env.storage.getItem(RECENT_KEY);
    } catch {
      return undefined;
    }
  }

  private set(entries: RecentEntry[]): void {
    this.entries = entries;
    for (const listener of [...this.listeners]) listener();
  }
}

// The store of a window in the browser: its localStorage and Web Locks when present, and
// reloads on `storage` events from other windows.
export function browserRecentStore(): RecentStore {
  const { storage, locks } = windowStorage();
  const store = new RecentStore({ storage, locks });
  onOtherWindowsChange(storage, (key) => store.storageChanged(key));
  return store;
}
