import { describe, expect, it } from 'vitest';
import { canvasOf, curtainFrame, sliderAt, sliderKey } from './imageLayout';

describe('curtainFrame', () => {
  it.each([
    // available, window height, canvas → frame width; the reason
    [1200, 1000, { width: 2000, height: 1000 }, 780, 'capped at 780 px'],
    [500, 1000, { width: 2000, height: 1000 }, 500, 'the room is narrower'],
    [1200, 1000, { width: 300, height: 200 }, 300, 'never wider than the canvas'],
    [1200, 500, { width: 1000, height: 1000 }, 360, '72 % of the window height for a square'],
  ])('%s px room, %s px window: %s → %s (%s)', (available, windowHeight, canvas, width) => {
    const frame = curtainFrame(available, windowHeight, canvas);
    expect(frame.width).toBeCloseTo(width);
    // Always the canvas's proportions.
    expect(frame.height).toBeCloseTo((width * canvas.height) / canvas.width);
  });
});

describe('curtain slider', () => {
  it.each([
    [100, 50, 'the middle'],
    [0, 2, 'left edge held at 2 %'],
    [-40, 2, 'past the left edge'],
    [199, 98, 'right edge held at 98 %'],
    [260, 98, 'past the right edge'],
  ])('a pointer at %s over a 200 px frame from 0 puts it at %s (%s)', (x, percent) => {
    expect(sliderAt(x, 0, 200)).toBeCloseTo(percent);
  });

  it('moves by key and stops 2 % from either edge', () => {
    expect(sliderKey('ArrowLeft', false, 50)).toBe(49);
    expect(sliderKey('ArrowRight', true, 50)).toBe(60);
    expect(sliderKey('ArrowLeft', false, 2.5)).toBe(2);
    expect(sliderKey('ArrowRight', true, 95)).toBe(98);
    expect(sliderKey('Home', false, 50)).toBe(2);
    expect(sliderKey('End', false, 50)).toBe(98);
    expect(sliderKey('a', false, 50)).toBeNull();
  });
});

it('the canvas is the larger width and the larger height, and unknown until both sizes are', () => {
  expect(canvasOf({ width: 100, height: 300 }, { width: 200, height: 120 })).toEqual({
    width: 200,
    height: 300,
  });
  expect(canvasOf({ width: 100, height: 300 }, {})).toBeNull();
});
