import { describe, expect, it } from 'vitest';
import { placePopup, VIEWPORT_MARGIN } from './placement';

const viewport = { width: 1000, height: 600 };
const rect = (left: number, top: number, width: number, height: number) => ({
  left,
  top,
  right: left + width,
  bottom: top + height,
});

describe('placePopup', () => {
  it.each([
    // [reason, anchor, popup, side, align, expected]
    [
      'fits below as preferred',
      rect(100, 100, 80, 30),
      { width: 200, height: 120 },
      'bottom',
      'start',
      { side: 'bottom', left: 100, top: 134 },
    ],
    [
      'no room below: flips above',
      rect(100, 500, 80, 30),
      { width: 200, height: 120 },
      'bottom',
      'start',
      { side: 'top', left: 100, top: 376 },
    ],
    [
      'fits above as preferred, right edges lined up',
      rect(700, 540, 120, 30),
      { width: 180, height: 80 },
      'top',
      'end',
      { side: 'top', left: 640, top: 456 },
    ],
    [
      'no room above: flips below',
      rect(700, 20, 120, 30),
      { width: 180, height: 80 },
      'top',
      'end',
      { side: 'bottom', left: 640, top: 54 },
    ],
    [
      'shifted left to stay inside the right edge',
      rect(900, 100, 80, 30),
      { width: 280, height: 100 },
      'bottom',
      'start',
      { side: 'bottom', left: 1000 - VIEWPORT_MARGIN - 280, top: 134 },
    ],
    [
      'shifted right to stay inside the left edge',
      rect(10, 100, 80, 30),
      { width: 280, height: 100 },
      'bottom',
      'end',
      { side: 'bottom', left: VIEWPORT_MARGIN, top: 134 },
    ],
    [
      'too tall for either side: the larger side, cut to its room',
      rect(100, 200, 80, 30),
      { width: 200, height: 900 },
      'bottom',
      'start',
      { side: 'bottom', left: 100, top: 234, maxHeight: 600 - VIEWPORT_MARGIN - 234 },
    ],
    [
      'too tall, more room above',
      rect(100, 400, 80, 30),
      { width: 200, height: 900 },
      'bottom',
      'start',
      { side: 'top', left: 100, top: VIEWPORT_MARGIN, maxHeight: 400 - 4 - VIEWPORT_MARGIN },
    ],
  ] as const)('%s', (_, anchor, popup, side, align, expected) => {
    const at = placePopup(anchor, popup, viewport, { side, align, gap: 4 });
    expect(at).toEqual(expected);
    // Whatever the case, the popup ends up inside the window.
    const height = at.maxHeight ?? popup.height;
    expect(at.top).toBeGreaterThanOrEqual(VIEWPORT_MARGIN);
    expect(at.top + height).toBeLessThanOrEqual(viewport.height - VIEWPORT_MARGIN);
    expect(at.left + popup.width).toBeLessThanOrEqual(viewport.width - VIEWPORT_MARGIN);
  });
});
