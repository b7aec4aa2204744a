// The settings store of a window in the web view: its localStorage, the Web Locks every window
// of the app shares (one web context, so one lock manager and one storage), the host's keyring,
// and a reload whenever another window changes the stored settings or clears the storage.
import { hostSecretStore } from './secrets';
import { SettingsStore } from './settingsStore';
import { onOtherWindowsChange, windowStorage } from '../components/windowStorage';

export function browserSettingsStore(): SettingsStore {
  const { storage, locks } = windowStorage();
  const store = new SettingsStore({ storage, locks, secrets: hostSecretStore() });
  onOtherWindowsChange(storage, (key) => store.storageChanged(key));
  return store;
}

let current: SettingsStore | null = null;

// The one store of this window: the dialog, the theme, the sidebar's preset picker and the
// review assistant all read and change the settings through it.
export function windowSettingsStore(): SettingsStore {
  current ??= browserSettingsStore();
  return current;
}
