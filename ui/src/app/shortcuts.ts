// Window-level keyboard shortcuts. The command key of macOS and Ctrl are both accepted, and
// letters compare case-insensitively. Nothing fires while a dialog is open; Alt+↑/Alt+↓ and
// paste also leave text fields and editable areas alone.
import type { Screen } from '../intake/types';

export interface ShortcutContext {
  screen: () => Screen;
  dialogOpen: () => boolean;
  openSettings: () => void;
  newComparison: () => void;
  newWindow: () => void;
  openFiles: () => void;
  stepChange: (delta: 1 | -1) => void;
}

export function isTyping(target: EventTarget | null): boolean {
  if (!target || typeof (target as HTMLElement).tagName !== 'string') return false;
  const element = target as HTMLElement;
  return element.isContentEditable || ['INPUT', 'TEXTAREA', 'SELECT'].includes(element.tagName);
}

type KeyLike = Pick<KeyboardEvent, 'key' | 'metaKey' | 'ctrlKey' | 'altKey' | 'shiftKey' | 'target'> & {
  preventDefault(): void;
};

export function handleShortcut(event: KeyLike, context: ShortcutContext): boolean {
  if (context.dialogOpen()) return false;
  const command = event.metaKey || event.ctrlKey;
  if (event.altKey && !command && !event.shiftKey) {
    const delta = event.key === 'ArrowDown' ? 1 : event.key === 'ArrowUp' ? -1 : 0;
    if (delta === 0 || context.screen() !== 'compare' || isTyping(event.target)) return false;
    event.preventDefault();
    context.stepChange(delta);
    return true;
  }
  if (!command || event.altKey || event.shiftKey) return false;
  const actions: Record<string, () => void> = {
    ',': context.openSettings,
    n: context.newComparison,
    t: context.newWindow,
    o: context.openFiles,
  };
  const action = actions[event.key.toLowerCase()];
  if (!action) return false;
  event.preventDefault();
  action();
  return true;
}

// The text and files of a paste event, when the paste is for the window (not a field) and
// carries something: non-blank text or files.
export function pastedContent(
  target: EventTarget | null,
  data: { getData(type: string): string; files?: ArrayLike<File> } | null,
): { text: string; files: File[] } | null {
  if (!data || isTyping(target)) return null;
  const text = data.getData('text/plain');
  const files = Array.from(data.files ?? []);
  if (text.trim() === '' && files.length === 0) return null;
  return { text, files };
}
