// Where preset keys live. In the desktop app: the system keyring through the host's preset key
// commands (one item per preset id). Without the host: a map held for the page's lifetime,
// each key bound to the base URL origin it was given for (the volatile store).
import { invoke } from '../bridge';

export interface SecretStore {
  // The store forgets keys with the page; stored settings then never claim a key.
  readonly volatile: boolean;
  // The key for the preset (empty when none). `origin` is the preset's base URL origin.
  read(id: string, origin: string): Promise<string>;
  write(id: string, key: string, origin: string): Promise<void>;
  remove(id: string): Promise<void>;
}

export function hostSecretStore(): SecretStore {
  return {
    volatile: false,
    read: async (id) => (await invoke<string | null>('read_preset_secret', { id })) ?? '',
    write: async (id, key) => {
      await invoke('write_preset_secret', { id, key });
    },
    remove: async (id) => {
      await invoke('delete_preset_secret', { id });
    },
  };
}

export function volatileSecretStore(): SecretStore {
  const entries = new Map<string, { key: string; origin: string }>();
  return {
    volatile: true,
    read: async (id, origin) => {
      const entry = entries.get(id);
      if (!entry) return '';
      // A key given for another endpoint is never sent to this one.
      if (entry.origin !== origin) {
        entries.delete(id);
        return '';
      }
      return entry.key;
    },
    write: async (id, key, origin) => {
      if (key === '') entries.delete(id);
      else entries.set(id, { key, origin });
    },
    remove: async (id) => {
      entries.delete(id);
    },
  };
}
