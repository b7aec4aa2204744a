// Window-level keyboard shortcuts. ⌘ on macOS is Ctrl here; both are accepted. Shortcuts are
// ignored while the user types in a field or a dialog is open.
import { invoke } from '../bridge';

export interface ShortcutContext {
  dialogOpen: () => boolean;
  onError: (message: string) => void;
}

function isTyping(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return target.isContentEditable || ['INPUT', 'TEXTAREA', 'SELECT'].includes(target.tagName);
}

export function handleShortcut(event: KeyboardEvent, context: ShortcutContext): boolean {
  const command = event.metaKey || event.ctrlKey;
  if (!command || event.altKey || event.shiftKey) return false;
  if (context.dialogOpen() || isTyping(event.target)) return false;
  if (event.key.toLowerCase() === 't') {
    event.preventDefault();
    invoke('open_new_compare_window').catch((message: unknown) => context.onError(String(message)));
    return true;
  }
  if (event.key === ',') {
    event.preventDefault();
    invoke('emit_open_settings').catch((message: unknown) => context.onError(String(message)));
    return true;
  }
  return false;
}
