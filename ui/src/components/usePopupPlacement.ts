// Keeps an open popup inside the window (see placement.ts): it is laid out fixed to the
// window next to its control before it is first painted, and again when the window is resized,
// anything scrolls or the popup's own size changes.
import { useLayoutEffect, type RefObject } from 'react';
import { placePopup, type PlacementOptions } from './placement';

function place(popup: HTMLElement, control: HTMLElement, options: PlacementOptions): void {
  const style = popup.style;
  style.position = 'fixed';
  style.right = 'auto';
  style.bottom = 'auto';
  style.maxHeight = '';
  const size = popup.getBoundingClientRect();
  const at = placePopup(
    control.getBoundingClientRect(),
    { width: size.width, height: size.height },
    { width: window.innerWidth, height: window.innerHeight },
    options,
  );
  style.left = `${at.left}px`;
  style.top = `${at.top}px`;
  if (at.maxHeight !== undefined) {
    style.maxHeight = `${at.maxHeight}px`;
    style.overflowY = 'auto';
  }
  popup.dataset.side = at.side;
}

export function usePopupPlacement(
  open: boolean,
  anchor: RefObject<HTMLElement | null>,
  popup: RefObject<HTMLElement | null>,
  options: PlacementOptions,
): void {
  const { side, align, gap } = options;
  useLayoutEffect(() => {
    const element = popup.current;
    if (!open || !element) return;
    const update = () => {
      if (anchor.current) place(element, anchor.current, { side, align, gap });
    };
    update();
    window.addEventListener('resize', update);
    window.addEventListener('scroll', update, true);
    const observer = new ResizeObserver(update);
    observer.observe(element);
    return () => {
      window.removeEventListener('resize', update);
      window.removeEventListener('scroll', update, true);
      observer.disconnect();
    };
  }, [open, anchor, popup, side, align, gap]);
}
