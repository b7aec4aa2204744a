// Scrolling a pane so that an element inside it shows: to the nearest edge, or with its top at
// a fraction of the pane's height (never above the start).

export function offsetWithin(pane: HTMLElement, element: HTMLElement): number {
  return element.getBoundingClientRect().top - pane.getBoundingClientRect().top + pane.scrollTop;
}

export function scrollNearest(pane: HTMLElement, element: HTMLElement): void {
  const top = offsetWithin(pane, element);
  const bottom = top + element.getBoundingClientRect().height;
  if (top < pane.scrollTop) pane.scrollTop = top;
  else if (bottom > pane.scrollTop + pane.clientHeight)
    pane.scrollTop = Math.min(top, bottom - pane.clientHeight);
}

export function scrollToFraction(pane: HTMLElement, element: HTMLElement, fraction: number): void {
  pane.scrollTop = Math.max(0, offsetWithin(pane, element) - pane.clientHeight * fraction);
}

export function scrollToCentre(pane: HTMLElement, element: HTMLElement): void {
  const height = element.getBoundingClientRect().height;
  pane.scrollTop = Math.max(0, offsetWithin(pane, element) - (pane.clientHeight - height) / 2);
}
