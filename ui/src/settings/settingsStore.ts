// A window's copy of the stored settings, kept in step with the storage all windows share,
// and the only way to change them.
//
// Loads, saves and key reads run under the exclusive lock named after the key, so windows take
// turns. A save names the settings it started from (`base`); when another window saved since,
// the stored revision differs and the save is refused with a message instead of overwriting the
// other window's change. Another window's save (a `storage` event) reloads this window's copy.
// A save's key changes are applied one at a time and undone when any step fails, so the stored
// settings and the secret store never disagree.
import { baseUrlProblem, originOf, type Preset } from './presets';
import type { SecretStore } from './secrets';
import { parseSettings, serialiseSettings, SETTINGS_KEY, type Settings } from './storedSettings';

export interface KeyValueStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

// The part of the Web Locks API used here: an exclusive lock held while `task` runs.
export interface NamedLocks {
  request<T>(name: string, task: () => Promise<T>): Promise<T>;
}

export interface SettingsEnvironment {
  storage?: KeyValueStorage;
  locks?: NamedLocks;
  secrets: SecretStore;
}

export type StorageState = 'loading' | 'ready' | 'failed';

// Preset id → the key typed for it; an empty key deletes the stored one.
export type KeyEdits = ReadonlyMap<string, string>;

export const SETTINGS_TEXTS = {
  stale: '配置已在其他窗口更新，请重新打开偏好设置',
  needActive: '请保留一个当前连接，并填写连接名称',
  needUrlForKey: '请先填写完整的接口地址',
  notReady: '请先完成本机配置迁移',
  storageRefused: '无法写入本机存储，请检查存储权限后重试',
  saved: '偏好设置已保存',
} as const;

export interface SettingsSnapshot {
  settings: Settings;
  storageState: StorageState;
}

// One planned change of a preset's key: `key` empty deletes it.
interface KeyChange {
  id: string;
  key: string;
  oldOrigin: string;
  newOrigin: string;
}

const failureText = (error: unknown, fallback: string): string =>
  typeof error === 'string' && error !== '' ? error : fallback;

export class SettingsStore {
  private snapshot: SettingsSnapshot;
  private readonly listeners = new Set<() => void>();
  // This window's own loads and saves run one after the other even where no lock exists.
  private queue: Promise<unknown> = Promise.resolve();

  constructor(private readonly env: SettingsEnvironment) {
    // Until the first load completes the window uses what is stored, read directly.
    let text: string | null;
    try {
      text = env.storage?.getItem(SETTINGS_KEY) ?? null;
    } catch {
      text = null;
    }
    this.snapshot = { settings: parseSettings(text).settings, storageState: 'loading' };
  }

  getState = (): SettingsSnapshot => this.snapshot;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  get volatileKeys(): boolean {
    return this.env.secrets.volatile;
  }

  // For `storage` events: a change of our key, or `key` null when the storage was cleared.
  storageChanged = (key: string | null): void => {
    if (key === null || key === SETTINGS_KEY) void this.load();
  };

  // Reads, migrates and adopts the stored settings. A failure keeps the settings in use and
  // sets `failed`; a reload never returns to `loading`.
  load = (): Promise<void> =>
    this.serial(async () => {
      try {
        const settings = await this.locked(() => this.loadLocked());
        this.set({ settings, storageState: 'ready' });
      } catch {
        this.set({ ...this.snapshot, storageState: 'failed' });
      }
    });

  reload = (): Promise<void> => this.load();

  // Saves `next` with the key edits, as a change of `base` (the settings the editor started
  // from). Resolves with the saved settings, or rejects with the message to show.
  save = (
    next: Settings,
    keyEdits: KeyEdits = new Map(),
    base: Settings = this.snapshot.settings,
  ): Promise<Settings> =>
    this.serial(async () => {
      if (this.snapshot.storageState !== 'ready') throw SETTINGS_TEXTS.notReady;
      const saved = await this.locked(() => this.saveLocked(next, keyEdits, base));
      this.set({ settings: saved, storageState: 'ready' });
      return saved;
    });

  // Both act on the settings as they are once this window's pending loads and saves are done.
  activatePreset = async (id: string): Promise<void> => {
    await this.queue;
    const current = this.snapshot.settings;
    if (id === current.activeId || !current.presets.some((preset) => preset.id === id)) return;
    await this.save({ ...current, activeId: id }, new Map(), current);
  };

  cycleTheme = async (): Promise<void> => {
    await this.queue;
    const current = this.snapshot.settings;
    const theme = current.theme === 'system' ? 'light' : current.theme === 'light' ? 'dark' : 'system';
    await this.save({ ...current, theme }, new Map(), current);
  };

  // The key to send with a request to `preset`: the unsaved key the editor holds, else the one
  // stored for this preset and its base URL origin (empty when none). Refuses an invalid base
  // URL with its message.
  readKey = (preset: Preset, unsavedKey?: string): Promise<string> =>
    this.locked(async () => {
      const problem = baseUrlProblem(preset.baseUrl);
      if (problem) throw problem;
      if (unsavedKey !== undefined) return unsavedKey;
      const stored = parseSettings(this.readStored()).settings.presets.find((p) => p.id === preset.id);
      const origin = originOf(preset.baseUrl);
      if (!stored || originOf(stored.baseUrl) !== origin) return '';
      if (!stored.hasKey && !this.env.secrets.volatile) return '';
      return this.env.secrets.read(preset.id, origin);
    });

  private async loadLocked(): Promise<Settings> {
    const { secrets } = this.env;
    const text = this.readStored();
    const { settings, legacyKeys } = parseSettings(text);
    let migrationFailed = false;
    const presets: Preset[] = [];
    for (const stored of settings.presets) {
      const preset = { ...stored };
      const origin = originOf(preset.baseUrl);
      if (!origin) {
        preset.baseUrl = '';
        preset.hasKey = false;
      } else {
        try {
          const legacyKey = legacyKeys.get(preset.id);
          if (legacyKey !== undefined) await secrets.write(preset.id, legacyKey, origin);
          if (preset.hasKey || secrets.volatile)
            preset.hasKey = (await secrets.read(preset.id, origin)) !== '';
        } catch {
          preset.hasKey = false;
          if (legacyKeys.has(preset.id)) migrationFailed = true;
        }
      }
      presets.push(preset);
    }
    const loaded = { ...settings, presets };
    const serialised = serialiseSettings(loaded, secrets.volatile);
    // A plain-text key that could not reach the secret store stays where it is, so that the
    // next load tries again instead of losing it.
    if (serialised !== text && !migrationFailed) this.writeStored(serialised);
    return loaded;
  }

  private async saveLocked(next: Settings, keyEdits: KeyEdits, base: Settings): Promise<Settings> {
    const { secrets } = this.env;
    const stored = this.env.storage ? parseSettings(this.readStored()).settings : this.snapshot.settings;
    if (stored.revision !== base.revision) throw SETTINGS_TEXTS.stale;
    if (
      next.presets.length === 0 ||
      !next.presets.some((preset) => preset.id === next.activeId) ||
      next.presets.some((preset) => preset.name.trim() === '')
    ) {
      throw SETTINGS_TEXTS.needActive;
    }
    const normalised = parseSettings(serialiseSettings({ ...next, revision: stored.revision + 1 })).settings;
    for (const preset of normalised.presets) {
      const problem = preset.baseUrl.trim() === '' ? null : baseUrlProblem(preset.baseUrl);
      if (problem) throw problem;
    }

    const storedById = new Map(stored.presets.map((preset) => [preset.id, preset]));
    const plan: KeyChange[] = [];
    for (const preset of normalised.presets) {
      const before = storedById.get(preset.id);
      const oldOrigin = before ? originOf(before.baseUrl) : '';
      const newOrigin = originOf(preset.baseUrl);
      const edit = keyEdits.get(preset.id);
      if (edit !== undefined) {
        if (edit !== '' && !newOrigin) throw SETTINGS_TEXTS.needUrlForKey;
        plan.push({ id: preset.id, key: edit, oldOrigin, newOrigin });
        preset.hasKey = edit !== '';
      } else if (!before || oldOrigin !== newOrigin) {
        // A key is never carried over to another endpoint.
        if (before?.hasKey || secrets.volatile) plan.push({ id: preset.id, key: '', oldOrigin, newOrigin });
        preset.hasKey = false;
      } else if (secrets.volatile) {
        preset.hasKey = (await secrets.read(preset.id, newOrigin)) !== '';
      } else {
        preset.hasKey = before.hasKey;
      }
    }
    const kept = new Set(normalised.presets.map((preset) => preset.id));
    for (const before of stored.presets) {
      if (kept.has(before.id)) continue;
      const origin = originOf(before.baseUrl);
      plan.push({ id: before.id, key: '', oldOrigin: origin, newOrigin: origin });
    }

    const undo: { id: string; previous: string; origin: string }[] = [];
    try {
      for (const change of plan) {
        const previous = await secrets.read(change.id, change.oldOrigin);
        if (previous === change.key && (change.key === '' || change.oldOrigin === change.newOrigin)) continue;
        if (change.key === '') await secrets.remove(change.id);
        else await secrets.write(change.id, change.key, change.newOrigin);
        undo.push({ id: change.id, previous, origin: change.oldOrigin });
      }
      this.writeStored(serialiseSettings(normalised, secrets.volatile));
    } catch (error) {
      for (const step of undo) {
        try {
          if (step.previous === '') await secrets.remove(step.id);
          else await secrets.write(step.id, step.previous, step.origin);
        } catch {
          // The first failure is the one reported; the rest are restored as far as possible.
        }
      }
      throw failureText(error, SETTINGS_TEXTS.storageRefused);
    }
    return normalised;
  }

  // The stored text; null when nothing is stored or there is no storage.
  private readStored(): string | null {
    return this.env.storage ? this.env.storage.getItem(SETTINGS_KEY) : null;
  }

  private writeStored(text: string): void {
    if (!this.env.storage) return;
    try {
      this.env.storage.setItem(SETTINGS_KEY, text);
    } catch {
      throw SETTINGS_TEXTS.storageRefused;
    }
  }

  private locked<T>(task: () => Promise<T>): Promise<T> {
    return this.env.locks ? this.env.locks.request(SETTINGS_KEY, task) : task();
  }

  private serial<T>(task: () => Promise<T>): Promise<T> {
    const done = this.queue.then(task, task);
    this.queue = done.catch(() => undefined);
    return done;
  }

  private set(snapshot: SettingsSnapshot): void {
    this.snapshot = snapshot;
    for (const listener of [...this.listeners]) listener();
  }
}
