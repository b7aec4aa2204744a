// Scroll positions a view sets on its panes, remembered so that the scroll events they cause
// can be told apart from the user's own scrolling.
import { anchoredPosition, proportionalPosition, type AnchorSpan } from './anchors';

// A pane within this many pixels of the position last set is still where the view put it.
const ANSWER_TOLERANCE_PX = 1;

export class PaneScroll {
  private lastTop = new WeakMap<HTMLElement, number>();
  private lastLeft = new WeakMap<HTMLElement, number>();

  set(pane: HTMLElement, top: number, left = pane.scrollLeft): void {
    pane.scrollTop = top;
    pane.scrollLeft = left;
    // The browser clamps; remember where the pane really is.
    this.lastTop.set(pane, pane.scrollTop);
    this.lastLeft.set(pane, pane.scrollLeft);
  }

  isAnswer(pane: HTMLElement): boolean {
    const top = this.lastTop.get(pane);
    const left = this.lastLeft.get(pane);
    if (top === undefined || left === undefined) return false;
    return (
      Math.abs(pane.scrollTop - top) <= ANSWER_TOLERANCE_PX &&
      Math.abs(pane.scrollLeft - left) <= ANSWER_TOLERANCE_PX
    );
  }

  // Brings an element inside the pane into view at the nearest edge.
  reveal(pane: HTMLElement, element: HTMLElement): void {
    const paneRect = pane.getBoundingClientRect();
    const rect = element.getBoundingClientRect();
    const top = rect.top - paneRect.top + pane.scrollTop;
    const bottom = top + rect.height;
    let next = pane.scrollTop;
    if (top < pane.scrollTop) next = top;
    else if (bottom > pane.scrollTop + pane.clientHeight) next = Math.min(top, bottom - pane.clientHeight);
    this.set(pane, next);
  }
}

// Where the other pane goes when `from` scrolled: proportionally at the very top and bottom
// (and without anchors), otherwise between the matching anchors.
export function followingTop(
  fromTop: number,
  fromMax: number,
  toMax: number,
  anchors: readonly AnchorSpan[],
): number {
  const proportional = proportionalPosition(fromTop, fromMax, toMax);
  if (anchors.length === 0 || fromTop <= 0 || fromTop >= fromMax - ANSWER_TOLERANCE_PX) return proportional;
  // The documents' starts and ends pair up too, so a position above the first or below the last
  // anchor still has two anchors around it.
  const inner = anchors.filter((a) => a.from > 0 && a.from < fromMax);
  const spans = [{ from: 0, to: 0 }, ...inner, { from: fromMax, to: toMax }];
  const target = anchoredPosition(fromTop, spans);
  return Math.min(toMax, Math.max(0, target ?? proportional));
}
