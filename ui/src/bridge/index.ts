// The UI's only way to the host: commands (`invoke`) — core operations and the host facilities
// (dialogs, file writes, clipboard, version, window drag) alike — and host events. Everything
// else in the UI imports from here.
import type { CommandName } from './commands.gen';
import { transport, runsInDesktopApp, type Failure } from './transport';

export { eventsReady, listen, installHostEventEntry } from './events';
export { runsInDesktopApp };
export type { CommandName, Failure };
// The rules the UI shares with the core, generated from its tables.
export { FAILURE_CODES, REPORT_THEME_VARIABLES, VIEW_MODE_LABELS, type FailureCode } from './commands.gen';

// A Failure (see invokeWithCode) as invoke rejects: its message string; anything else as it is.
export function failureMessage(failure: unknown): unknown {
  return typeof failure === 'object' && failure !== null && 'message' in failure
    ? (failure as Failure).message
    : failure;
}

const rejectWithMessage = (failure: unknown): never => {
  throw failureMessage(failure);
};

// Calls a command by name with named arguments; resolves with its value (bytes arrive as a
// Uint8Array) or rejects with the command's message string.
export function invoke<T = unknown>(name: CommandName, args: Record<string, unknown> = {}): Promise<T> {
  return (transport().post(`/invoke/${name}`, args) as Promise<T>).catch(rejectWithMessage);
}

// Like invoke, but rejects with the Failure, whose code tells the few failures a caller answers
// itself (see FAILURE_CODES) from those it shows.
export function invokeWithCode<T = unknown>(
  name: CommandName,
  args: Record<string, unknown> = {},
): Promise<T> {
  return transport().post(`/invoke/${name}`, args) as Promise<T>;
}

// The text of a drawing the core serves under `url` (an /image/… path a command answered).
export function servedText(url: string): Promise<string> {
  return transport().getText(url).catch(rejectWithMessage);
}

// Binary arguments cross the boundary as {"$bytes": base64}.
export function bytesArg(bytes: Uint8Array): { $bytes: string } {
  let binary = '';
  const chunk = 0x8000;
  for (let i = 0; i < bytes.length; i += chunk) {
    binary += String.fromCharCode(...bytes.subarray(i, i + chunk));
  }
  return { $bytes: btoa(binary) };
}

export interface DialogFilter {
  name: string;
  extensions: string[];
}

// Absolute paths chosen, or null when cancelled.
export function openDialog(options: {
  directory?: boolean;
  multiple?: boolean;
  filter?: DialogFilter;
}): Promise<string[] | null> {
  return invoke('open_dialog', options);
}

// The chosen destination, or null when cancelled.
export function saveDialog(options: { defaultName: string; filter?: DialogFilter }): Promise<string | null> {
  return invoke('save_dialog', options);
}

export function writeTextFile(path: string, contents: string): Promise<null> {
  return invoke('write_text_file', { path, contents });
}

// Puts text on the system clipboard: through the host's window in the desktop app (the page's
// clipboard wants a fresh user gesture, used up by the time a report is rendered), else the
// page's own clipboard, which is missing outside secure contexts.
export async function writeClipboardText(text: string): Promise<void> {
  if (runsInDesktopApp()) {
    await invoke('write_clipboard', { text });
    return;
  }
  if (!navigator.clipboard?.writeText) throw new Error('clipboard unavailable');
  await navigator.clipboard.writeText(text);
}

// The system clipboard as the page's clipboard offers it (one item with its types, each read on
// demand), read through the host's window in the desktop app: the web view's own clipboard
// refuses reads there. Null outside the desktop app.
export function hostClipboard(): {
  read: () => Promise<{ types: readonly string[]; getType(type: string): Promise<Blob> }[]>;
  readText: () => Promise<string>;
} | null {
  if (!runsInDesktopApp()) return null;
  const readType = async (type: string) =>
    new Blob([(await invoke<Uint8Array>('read_clipboard', { type })) as BlobPart], { type });
  return {
    async read() {
      const types = await invoke<string[]>('clipboard_types');
      return types.length === 0 ? [] : [{ types, getType: readType }];
    },
    readText: async () => (await readType('text/plain')).text(),
  };
}

// Saves the bytes the core holds for a version under a name the user picks in the host's save
// dialog: true when written, false when cancelled (desktop app only).
export function saveVersionFile(id: string, name: string): Promise<boolean> {
  return invoke('save_version_file', { id, name });
}

export function appVersion(): Promise<string> {
  return invoke('version');
}

// Lets the window be moved by dragging the toolbar (desktop app only).
export function startWindowDrag(event: { screenX: number; screenY: number; button: number }): void {
  if (!runsInDesktopApp()) return;
  void invoke('start_window_drag', { button: event.button + 1 }).catch(() => undefined);
}
