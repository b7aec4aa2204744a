// The explanation cache all windows share through storage: model answers by cache key, the
// least recently used first, at most 200. Each clear starts a new generation; an answer
// produced for an older generation is returned but not stored.
//
// Every read-modify-write of the stored cache runs under the lock named after the key, and
// each key's model request under a lock of its own, so two windows never send the same excerpt
// at once: the second finds the first one's answer. Where named locks are missing, the steps
// still run one at a time within a window (they are synchronous on the storage), in-flight
// requests are shared within the window, and a window whose write was lost merges its
// entries into the stored cache on its next read.
import type { KeyValueStorage, NamedLocks } from '../recent/store';
import { onOtherWindowsChange, windowStorage } from '../components/windowStorage';

export const CACHE_KEY = 'quillo.ai.explanations.v1';
export const MAX_ENTRIES = 200;
export const CACHE_CLEARED = '解读缓存已清空';
export const CLEAR_FAILED = '已清空本次会话，磁盘缓存未能清空，请检查存储权限后重试';

export interface CacheState {
  generation: string;
  // [cache key, answer text], oldest first.
  entries: [string, string][];
  // Cache key → excerpt id, only for keys in `entries`.
  excerpts: Record<string, string>;
}

export interface Resolved {
  note: string;
  cached: boolean;
}

export interface CacheEnvironment {
  storage?: KeyValueStorage;
  locks?: NamedLocks;
  // Four random unsigned 32-bit numbers.
  random?: () => number[];
}

const emptyState = (generation = ''): CacheState => ({ generation, entries: [], excerpts: {} });

const isPair = (entry: unknown): entry is [string, string] =>
  Array.isArray(entry) && entry.length === 2 && entry.every((part) => typeof part === 'string');

// Keeps the newest `limit` entries and their excerpt ids.
function newest(state: CacheState, limit: number): CacheState {
  const entries = state.entries.slice(Math.max(0, state.entries.length - limit));
  const excerpts: Record<string, string> = {};
  for (const [key] of entries) {
    if (Object.hasOwn(state.excerpts, key)) excerpts[key] = state.excerpts[key];
  }
  return { generation: state.generation, entries, excerpts };
}

// The stored text as a cache; anything unreadable is an empty cache of no generation.
export function parseCache(text: string | null): CacheState {
  if (!text) return emptyState();
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return emptyState();
  }
  const record = (value ?? {}) as Record<string, unknown>;
  if (typeof record.generation !== 'string' || !Array.isArray(record.entries)) return emptyState();
  const stored = record.excerpts;
  const excerpts: Record<string, string> = {};
  if (stored !== null && typeof stored === 'object' && !Array.isArray(stored)) {
    for (const [key, id] of Object.entries(stored)) if (typeof id === 'string') excerpts[key] = id;
  }
  return newest(
    { generation: record.generation, entries: record.entries.filter(isPair), excerpts },
    MAX_ENTRIES,
  );
}

const isQuotaError = (error: unknown): boolean =>
  error instanceof Error &&
  (error.name === 'QuotaExceededError' ||
    error.name === 'NS_ERROR_DOM_QUOTA_REACHED' ||
    (error as { code?: number }).code === 22);

function randomGeneration(random?: () => number[]): string {
  const numbers = random ? random() : Array.from(crypto.getRandomValues(new Uint32Array(4)));
  return numbers.map((n) => String(n >>> 0)).join('-');
}

export class ExplanationCache {
  private local: CacheState = emptyState();
  // The stored state as last read or written, and its text (undefined before the first read).
  private stored: CacheState = emptyState();
  private storedText: string | null | undefined = undefined;
  private unsaved = false;
  private readonly inFlight = new Map<string, Promise<Resolved>>();
  private readonly listeners = new Set<() => void>();
  private knownGeneration: string;
  // Bumped whenever the cache is cleared or replaced elsewhere.
  private resets = 0;

  constructor(private readonly env: CacheEnvironment = {}) {
    this.knownGeneration = this.snapshot().generation;
  }

  get resetCount(): number {
    return this.resets;
  }

  get generation(): string {
    return this.snapshot().generation;
  }

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  // The current cache: the stored one, with this window's unsaved answers merged in.
  snapshot(): CacheState {
    const text = this.read();
    if (text !== undefined && text === this.storedText) return this.local;
    if (text === undefined) return this.local;
    const stored = parseCache(text);
    const previous = this.stored;
    this.storedText = text;
    this.stored = stored;
    if (text === null || stored.generation !== previous.generation || !this.unsaved) {
      this.local = stored;
      this.unsaved = false;
      return this.local;
    }
    // Same generation and answers this window could not save: they go last, as the newest.
    const changed = this.local.entries.filter(
      ([key, answer]) =>
        previous.entries.find(([old]) => old === key)?.[1] !== answer ||
        previous.excerpts[key] !== this.local.excerpts[key],
    );
    const changedKeys = new Set(changed.map(([key]) => key));
    const merged: CacheState = {
      generation: stored.generation,
      entries: [...stored.entries.filter(([key]) => !changedKeys.has(key)), ...changed],
      excerpts: { ...stored.excerpts },
    };
    for (const [key] of changed) {
      if (this.local.excerpts[key] !== undefined) merged.excerpts[key] = this.local.excerpts[key];
      else delete merged.excerpts[key];
    }
    this.local = newest(merged, MAX_ENTRIES);
    return this.local;
  }

  // The stored answer for a key, without touching it.
  lookup(key: string): string | undefined {
    return this.snapshot().entries.find(([entry]) => entry === key)?.[1];
  }

  // Resolves a key: the stored answer (touched), or unless there is one (or when forced) the
  // producer's answer, stored when the generation still holds.
  resolve(
    key: string,
    producer: () => Promise<string>,
    options: { force?: boolean; generation?: string; excerpt?: string } = {},
  ): Promise<Resolved> {
    const generation = options.generation ?? this.generation;
    const flight = `${generation}:${key}`;
    const shared = this.inFlight.get(flight);
    if (shared) return shared;
    const run = async (): Promise<Resolved> => {
      const hit = await this.locked(() => {
        const state = this.snapshot();
        if (state.generation !== generation) throw new Error(CACHE_CLEARED);
        if (options.force) return undefined;
        const answer = state.entries.find(([entry]) => entry === key)?.[1];
        if (answer !== undefined) this.write(touch(state, key, answer, options.excerpt));
        return answer;
      });
      if (hit !== undefined) return { note: hit, cached: true };
      const note = await producer();
      await this.locked(() => {
        const state = this.snapshot();
        if (state.generation === generation) this.write(touch(state, key, note, options.excerpt));
      });
      return { note, cached: false };
    };
    const name = `${CACHE_KEY}:${generation}:${key}`;
    const promise = (this.env.locks ? this.env.locks.request(name, run) : run()).finally(() =>
      this.inFlight.delete(flight),
    );
    this.inFlight.set(flight, promise);
    return promise;
  }

  // Empties the cache under a new generation; fails when the empty cache cannot be stored
  // (this window's cache is empty all the same).
  async clear(): Promise<void> {
    let saved = true;
    await this.locked(() => {
      saved = this.write(emptyState(randomGeneration(this.env.random)));
    });
    this.reset();
    if (!saved) throw new Error(CLEAR_FAILED);
  }

  // For `storage` events: another window's clear, or storage cleared (key null), resets.
  storageChanged = (key: string | null): void => {
    if (key !== null && key !== CACHE_KEY) return;
    const { generation } = this.snapshot();
    if (key === null || generation !== this.knownGeneration) this.reset();
  };

  private reset(): void {
    this.knownGeneration = this.local.generation;
    this.resets++;
    for (const listener of [...this.listeners]) listener();
  }

  private locked<T>(task: () => T): Promise<T> {
    const run = async () => task();
    return this.env.locks ? this.env.locks.request(CACHE_KEY, run) : run();
  }

  // Stores the newest entries, shedding the older half each time storage is full. Returns
  // whether the cache reached storage; it stays this window's cache either way.
  private write(state: CacheState): boolean {
    let next = newest(state, MAX_ENTRIES);
    this.local = next;
    for (;;) {
      const text = JSON.stringify(next);
      try {
        if (!this.env.storage) throw new Error('no storage');
        this.env.storage.setItem(CACHE_KEY, text);
      } catch (error) {
        if (isQuotaError(error) && next.entries.length > 1) {
          next = newest(next, Math.floor(next.entries.length / 2));
          this.local = next;
          continue;
        }
        this.unsaved = true;
        return false;
      }
      this.storedText = text;
      this.stored = next;
      this.unsaved = false;
      return true;
    }
  }

  private read(): string | null | undefined {
    if (!this.env.storage) return undefined;
    try {
      return this.env.storage.getItem(CACHE_KEY);
    } catch {
      return undefined;
    }
  }
}

// The state with `key` moved to the end (most recently used) with its answer and excerpt id.
function touch(state: CacheState, key: string, answer: string, excerpt?: string): CacheState {
  const excerpts = { ...state.excerpts };
  if (excerpt !== undefined) excerpts[key] = excerpt;
  return {
    generation: state.generation,
    entries: [...state.entries.filter(([entry]) => entry !== key), [key, answer]],
    excerpts,
  };
}

// The cache of a window in the browser: its localStorage, Web Locks when present, and resets
// on `storage` events from other windows.
export function browserExplanationCache(): ExplanationCache {
  const { storage, locks } = windowStorage();
  const cache = new ExplanationCache({ storage, locks });
  onOtherWindowsChange(storage, (key) => cache.storageChanged(key));
  return cache;
}
