// Where a popup (menu, options panel) opens next to the control that opened it, so that it
// stays inside the window: on the preferred side when it fits there, else on the other side
// when that side has more room, then shifted along its edge and, if still too long, cut to the
// room left (the popup scrolls). The same rule as the component kit's collision handling, for
// popups that are drawn in place rather than in a layer of their own.

export interface Rect {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export interface Placement {
  side: 'top' | 'bottom';
  left: number;
  top: number;
  // Set when the popup is taller than the room on either side.
  maxHeight?: number;
}

export interface PlacementOptions {
  side: 'top' | 'bottom';
  // Which edges line up: the popup's left with the control's left, or right with right.
  align: 'start' | 'end';
  // Distance between control and popup.
  gap: number;
}

// Kept clear along the window's edges, so a popup's shadow is not cut either.
export const VIEWPORT_MARGIN = 4;

export function placePopup(
  anchor: Rect,
  popup: { width: number; height: number },
  viewport: { width: number; height: number },
  options: PlacementOptions,
): Placement {
  const roomBelow = viewport.height - VIEWPORT_MARGIN - (anchor.bottom + options.gap);
  const roomAbove = anchor.top - options.gap - VIEWPORT_MARGIN;
  const preferred = options.side === 'bottom' ? roomBelow : roomAbove;
  const other = options.side === 'bottom' ? roomAbove : roomBelow;
  const side =
    popup.height <= preferred || preferred >= other
      ? options.side
      : options.side === 'bottom'
        ? 'top'
        : 'bottom';
  const room = Math.max(0, side === 'bottom' ? roomBelow : roomAbove);
  const height = Math.min(popup.height, room);
  const top = side === 'bottom' ? anchor.bottom + options.gap : anchor.top - options.gap - height;

  const wanted = options.align === 'start' ? anchor.left : anchor.right - popup.width;
  const maxLeft = viewport.width - VIEWPORT_MARGIN - popup.width;
  const left = Math.max(VIEWPORT_MARGIN, Math.min(wanted, maxLeft));

  return height < popup.height ? { side, left, top, maxHeight: room } : { side, left, top };
}
