// Drops delivered by the host: absolute paths and the pointer position in physical pixels.
// The position, divided by the pixel ratio, picks the slot under the pointer; anywhere else
// the files go to the next free place. Drag-over events drive the slots' highlight.
import { listen } from '../bridge';
import type { Target } from '../intake/types';

interface Point {
  x: number;
  y: number;
}

export function slotTargetAt(point: Point | undefined, ratio: number, root: Document = document): Target {
  if (!point || !(ratio > 0)) return 'next';
  const element = root.elementFromPoint(point.x / ratio, point.y / ratio);
  const slot = element?.closest<HTMLElement>('[data-slot-index]');
  if (!slot) return 'next';
  const index = Number(slot.dataset.slotIndex);
  return index === 0 ? 'a' : index === 1 ? 'b' : index;
}

export function listenHostDrops(handlers: {
  drop: (paths: string[], target: Target) => void;
  hover: (target: Target | null) => void;
}): () => void {
  const ratio = () => window.devicePixelRatio || 1;
  const over = (payload: unknown) => {
    const { position } = (payload ?? {}) as { position?: Point };
    handlers.hover(slotTargetAt(position, ratio()));
  };
  const stops = [
    listen('quillo://drag-enter', over),
    listen('quillo://drag-over', over),
    listen('quillo://drag-leave', () => handlers.hover(null)),
    listen('quillo://drag-drop', (payload) => {
      handlers.hover(null);
      const { paths, position, scaleFactor } = (payload ?? {}) as {
        paths?: unknown;
        position?: Point;
        scaleFactor?: number;
      };
      if (!Array.isArray(paths)) return;
      const strings = paths.filter((path): path is string => typeof path === 'string');
      handlers.drop(strings, slotTargetAt(position, scaleFactor ?? ratio()));
    }),
  ];
  return () => stops.forEach((stop) => stop());
}
