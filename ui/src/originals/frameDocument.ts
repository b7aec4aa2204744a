// The isolated page a Word document is drawn into. The frame is sandboxed without scripts or
// forms (only same-origin, so this window can draw into it), and its own content policy lets
// it load nothing but inline or in-memory pictures and fonts and inline styles: whatever the
// document carries (scripts in embedded HTML, javascript: or remote links, remote pictures)
// cannot run or reach out.
import type { Side } from './sideLines';

export const FRAME_SANDBOX = 'allow-same-origin';

export const FRAME_POLICY =
  "default-src 'none'; img-src data: blob:; font-src data: blob:; style-src 'unsafe-inline'; " +
  "base-uri 'none'; form-action 'none'";

// Inline marks show the side's change colours; the frame's page never scrolls (the pane does).
function frameStyle(side: Side): string {
  const line = side === 'before' ? 'line-through' : 'underline';
  return [
    'html, body { margin: 0; overflow: hidden; }',
    '[data-quillo-inline] { background: var(--quillo-inline-bg); color: var(--quillo-inline-ink);',
    `  text-decoration-line: ${line}; text-decoration-thickness: 1.5px; }`,
    // The drawing is scaled as one block; pages keep their own size and shadow. The selector
    // outweighs the renderer's own wrapper rule, whose side padding would push the fitted page
    // past the frame's right edge.
    'body > .docx-wrapper { background: transparent; padding: 12px 0 0; align-items: flex-start;',
    '  width: max-content; transform-origin: 0 0; }',
  ].join('\n');
}

export function frameSource(side: Side): string {
  return (
    '<!doctype html><html><head><meta charset="utf-8">' +
    `<meta http-equiv="Content-Security-Policy" content="${FRAME_POLICY}">` +
    `<style>${frameStyle(side)}</style></head><body></body></html>`
  );
}

// The theme colours of a side's inline marks: deletion colours before, addition colours after.
export function applyInlineColours(frameDoc: Document, side: Side): void {
  const style = getComputedStyle(document.documentElement);
  const bg = style.getPropertyValue(side === 'before' ? '--del-hl' : '--add-hl').trim();
  const ink = style.getPropertyValue(side === 'before' ? '--del-hl-ink' : '--add-hl-ink').trim();
  const root = frameDoc.documentElement;
  root.style.setProperty('--quillo-inline-bg', bg);
  root.style.setProperty('--quillo-inline-ink', ink);
  root.style.background = style.getPropertyValue('--canvas-bg').trim();
}

// Calls back whenever the window's theme changes (data-theme on the root element).
export function onThemeChange(callback: () => void): () => void {
  const observer = new MutationObserver(callback);
  observer.observe(document.documentElement, { attributes: true, attributeFilter: ['data-theme'] });
  return () => observer.disconnect();
}

// The frame runs no script of its own, so keys pressed while the focus is in it (after a click
// on the drawn page) would never reach the window's shortcuts. They are handed on to the window
// as the same key; when a shortcut takes one, the frame does nothing more with it.
export function forwardKeys(frameDoc: Document): () => void {
  const onKey = (event: KeyboardEvent) => {
    const copy = new KeyboardEvent('keydown', {
      key: event.key,
      code: event.code,
      altKey: event.altKey,
      ctrlKey: event.ctrlKey,
      metaKey: event.metaKey,
      shiftKey: event.shiftKey,
      repeat: event.repeat,
      isComposing: event.isComposing,
      bubbles: true,
      cancelable: true,
    });
    window.dispatchEvent(copy);
    if (copy.defaultPrevented) event.preventDefault();
  };
  frameDoc.addEventListener('keydown', onKey);
  return () => frameDoc.removeEventListener('keydown', onKey);
}
