// Where the import controller picks files: the host's dialogs in the desktop app, a hidden
// file input in a plain browser (its dialogs are not available there), and the clipboard.
import { hostClipboard, openDialog, runsInDesktopApp } from '../bridge';
import type { Pickers } from './importController';

function pickWithInput(accept: string): Promise<File[]> {
  return new Promise((resolve) => {
    const input = document.createElement('input');
    input.type = 'file';
    input.multiple = true;
    if (accept) input.accept = accept;
    input.style.display = 'none';
    const done = (files: File[]) => {
      input.remove();
      resolve(files);
    };
    input.addEventListener('change', () => done(Array.from(input.files ?? [])));
    input.addEventListener('cancel', () => done([]));
    document.body.append(input);
    input.click();
  });
}

export function windowPickers(): Pickers {
  return {
    openPaths: ({ directory, filter }) => openDialog({ directory, multiple: true, filter }),
    pickFiles: runsInDesktopApp() ? undefined : pickWithInput,
    clipboard: () => hostClipboard() ?? (typeof navigator !== 'undefined' ? navigator.clipboard : undefined),
  };
}
