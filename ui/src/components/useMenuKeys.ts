// The keyboard of an opened menu: its first item (or the item matching `start`) takes the
// focus, the arrow keys move between items, wrapping at either end, and Enter chooses.
import { useEffect, type KeyboardEvent, type RefObject } from 'react';

export function useMenuKeys(
  open: boolean,
  menu: RefObject<HTMLElement | null>,
  items: string,
  start = items,
): (event: KeyboardEvent) => void {
  useEffect(() => {
    if (open) menu.current?.querySelector<HTMLElement>(start)?.focus({ preventScroll: true });
  }, [open, menu, start]);
  return (event) => {
    if (event.key !== 'ArrowDown' && event.key !== 'ArrowUp') return;
    event.preventDefault();
    const list = [...(menu.current?.querySelectorAll<HTMLElement>(items) ?? [])];
    const at = list.indexOf(document.activeElement as HTMLElement);
    const step = event.key === 'ArrowDown' ? 1 : list.length - 1;
    list[(at + step) % list.length]?.focus({ preventScroll: true });
  };
}
