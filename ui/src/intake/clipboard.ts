// Reading the system clipboard into candidates: typed items become files named after their
// type, plain text becomes pasted text.
import { MSG } from './messages';

export const CLIPBOARD_TYPE_EXTENSIONS: Readonly<Record<string, string>> = {
  'application/vnd.openxmlformats-officedocument.wordprocessingml.document': 'docx',
  'application/vnd.openxmlformats-officedocument.presentationml.presentation': 'pptx',
  'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet': 'xlsx',
  'application/vnd.ms-excel': 'xls',
  'text/csv': 'csv',
  'text/tab-separated-values': 'tsv',
  'image/svg+xml': 'svg',
};

// The part of a clipboard item used here; the DOM's ClipboardItem satisfies it.
export interface ClipboardItemLike {
  types: readonly string[];
  getType(type: string): Promise<Blob>;
}

export type ClipboardPick =
  | { kind: 'files'; files: { name: string; type: string; blob: () => Promise<Blob> }[] }
  | { kind: 'text'; text: () => Promise<string> };

// The type an item is taken as: the first image type, else the first known or application type.
export function pickClipboardType(types: readonly string[]): string | null {
  return (
    types.find((type) => type.startsWith('image/')) ??
    types.find((type) => type in CLIPBOARD_TYPE_EXTENSIONS || type.startsWith('application/')) ??
    null
  );
}

export function clipboardFileName(type: string): string {
  const ext = CLIPBOARD_TYPE_EXTENSIONS[type] ?? type.slice(type.indexOf('/') + 1);
  return `${type.startsWith('image/') ? '粘贴图片.' : '粘贴文件.'}${ext}`;
}

export function pickFromClipboardItems(items: readonly ClipboardItemLike[]): ClipboardPick {
  const files = items.flatMap((item) => {
    const type = pickClipboardType(item.types);
    return type ? [{ name: clipboardFileName(type), type, blob: () => item.getType(type) }] : [];
  });
  if (files.length > 0) return { kind: 'files', files };
  const textItem = items.find((item) => item.types.includes('text/plain'));
  if (textItem) return { kind: 'text', text: async () => (await textItem.getType('text/plain')).text() };
  throw new Error(MSG.clipboardEmpty);
}

export interface ClipboardAccess {
  read?: () => Promise<readonly ClipboardItemLike[]>;
  readText: () => Promise<string>;
}

// What the system clipboard holds, or the clipboard's own message on any failure to read it.
export async function readSystemClipboard(clipboard: ClipboardAccess | undefined): Promise<ClipboardPick> {
  if (!clipboard) throw new Error(MSG.clipboardUnreadable);
  let items: readonly ClipboardItemLike[];
  try {
    if (!clipboard.read) {
      const text = await clipboard.readText();
      return { kind: 'text', text: async () => text };
    }
    items = await clipboard.read();
  } catch {
    throw new Error(MSG.clipboardUnreadable);
  }
  return pickFromClipboardItems(items);
}
