// Sizes and positions of the image view, as plain functions of the room it has.

// The curtain frame has the canvas's proportions and is no wider than the room, 780 px, the
// canvas itself (pictures are never enlarged), or what keeps it within 72 % of the window height.
export const CURTAIN_MAX_WIDTH = 780;
export const CURTAIN_HEIGHT_SHARE = 0.72;

export function curtainFrame(
  available: number,
  windowHeight: number,
  canvas: { width: number; height: number },
): { width: number; height: number } {
  const aspect = canvas.width / canvas.height;
  const width = Math.max(
    0,
    Math.min(available, CURTAIN_MAX_WIDTH, canvas.width, CURTAIN_HEIGHT_SHARE * windowHeight * aspect),
  );
  return { width, height: width / aspect };
}

// The slider stays 2 % away from either edge, so both pictures always show a little.
export const SLIDER_MIN = 2;
export const SLIDER_MAX = 98;

export function clampSlider(percent: number): number {
  return Math.min(SLIDER_MAX, Math.max(SLIDER_MIN, percent));
}

// The slider position (percent) for a pointer at `x` over a frame starting at `left`.
export function sliderAt(x: number, left: number, width: number): number {
  return clampSlider(width > 0 ? ((x - left) / width) * 100 : 50);
}

// Keyboard: arrows move 1 % (10 % with Shift), Home and End go to the ends; other keys are not
// the slider's (null).
export function sliderKey(key: string, shift: boolean, current: number): number | null {
  const step = shift ? 10 : 1;
  switch (key) {
    case 'ArrowLeft':
    case 'ArrowDown':
      return clampSlider(current - step);
    case 'ArrowRight':
    case 'ArrowUp':
      return clampSlider(current + step);
    case 'PageDown':
      return clampSlider(current - 10);
    case 'PageUp':
      return clampSlider(current + 10);
    case 'Home':
      return SLIDER_MIN;
    case 'End':
      return SLIDER_MAX;
    default:
      return null;
  }
}

// The canvas of two pictures: the larger width and the larger height.
export function canvasOf(
  left: { width?: number; height?: number },
  right: { width?: number; height?: number },
): { width: number; height: number } | null {
  if (!left.width || !left.height || !right.width || !right.height) return null;
  return { width: Math.max(left.width, right.width), height: Math.max(left.height, right.height) };
}
