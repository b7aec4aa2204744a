// Two pictures over a checkerboard: one over the other with a curtain slider, side by side, or
// the core's difference picture. Each picture is decoded once by the web view and only drawn
// scaled; moving the curtain changes one clip width, so big photos stay responsive.
import {
  useEffect,
  useRef,
  useState,
  type CSSProperties,
  type KeyboardEvent,
  type PointerEvent,
} from 'react';
import { MoveHorizontalIcon } from '../components/icons';
import type { Version } from '../intake/types';
import type { ImageMode } from './modes';
import type { ImageStats } from './engineTypes';
import { canvasOf, curtainFrame, sliderAt, sliderKey } from './imageLayout';

// Split pictures fit within this share of the window height; the difference picture within 72 %.
const SPLIT_HEIGHT_SHARE = 0.7;
const PIXEL_HEIGHT_SHARE = 0.72;

function useWindowHeight(): number {
  const [height, setHeight] = useState(() => window.innerHeight);
  useEffect(() => {
    const onResize = () => setHeight(window.innerHeight);
    window.addEventListener('resize', onResize);
    return () => window.removeEventListener('resize', onResize);
  }, []);
  return height;
}

// The content width of an element, followed as it resizes.
function useWidth(element: HTMLElement | null): number {
  const [width, setWidth] = useState(0);
  useEffect(() => {
    if (!element) return;
    const measure = () => setWidth(element.clientWidth);
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, [element]);
  return width;
}

export function ImageView({
  left,
  right,
  mode,
  diff,
}: {
  left: Version;
  right: Version;
  mode: ImageMode;
  // The comparison with its difference picture, in the pixel view (null while it is made).
  diff: ImageStats | null;
}) {
  const [room, setRoom] = useState<HTMLDivElement | null>(null);
  const windowHeight = useWindowHeight();
  const width = useWidth(room);
  const canvas = canvasOf(left, right);
  return (
    <div className={`quillo-image-view is-${mode}`} ref={setRoom} data-testid="image-view">
      {mode === 'split' && (
        <div className="quillo-image-split">
          {[left, right].map((v, i) => (
            <figure key={i} className="quillo-image-figure">
              <img
                src={v.imageUrl}
                alt={v.name}
                decoding="async"
                style={{ maxHeight: SPLIT_HEIGHT_SHARE * windowHeight }}
              />
            </figure>
          ))}
        </div>
      )}
      {mode === 'curtain' && canvas && width > 0 && (
        <Curtain
          // A new pair starts with the slider in the middle.
          key={`${left.id}|${right.id}`}
          left={left}
          right={right}
          frame={curtainFrame(width, windowHeight, canvas)}
          canvas={canvas}
        />
      )}
      {mode === 'pixel' && diff?.diffImage && (
        <DifferencePicture stats={diff} maxHeight={PIXEL_HEIGHT_SHARE * windowHeight} />
      )}
    </div>
  );
}

function Curtain({
  left,
  right,
  frame,
  canvas,
}: {
  left: Version;
  right: Version;
  frame: { width: number; height: number };
  canvas: { width: number; height: number };
}) {
  const [position, setPosition] = useState(50);
  const dragging = useRef(false);
  // Each picture keeps its size relative to the canvas, from the top-left corner.
  const scaled = (v: Version): CSSProperties => ({
    width: (frame.width * (v.width ?? 0)) / canvas.width,
    height: (frame.height * (v.height ?? 0)) / canvas.height,
  });
  const follow = (event: PointerEvent<HTMLDivElement>) => {
    const box = event.currentTarget.getBoundingClientRect();
    setPosition(sliderAt(event.clientX, box.left, box.width));
  };
  const stop = () => {
    dragging.current = false;
  };
  const onKeyDown = (event: KeyboardEvent) => {
    const next = sliderKey(event.key, event.shiftKey, position);
    if (next === null) return;
    event.preventDefault();
    setPosition(next);
  };
  return (
    <div
      className="quillo-curtain"
      style={{ width: frame.width, height: frame.height }}
      onPointerDown={(event) => {
        if (event.button !== 0) return;
        dragging.current = true;
        follow(event);
      }}
      onPointerMove={(event) => dragging.current && follow(event)}
      onPointerUp={stop}
      onPointerCancel={stop}
      onPointerLeave={stop}
    >
      <img
        className="quillo-curtain-right"
        src={right.imageUrl}
        alt={right.name}
        draggable={false}
        style={scaled(right)}
      />
      <div className="quillo-curtain-left" style={{ width: `${position}%` }}>
        <img src={left.imageUrl} alt={left.name} draggable={false} style={scaled(left)} />
      </div>
      <div
        className="quillo-curtain-slider"
        style={{ left: `${position}%` }}
        role="slider"
        tabIndex={0}
        aria-label="卷帘位置"
        aria-orientation="horizontal"
        aria-valuemin={2}
        aria-valuemax={98}
        aria-valuenow={Math.round(position * 10) / 10}
        onKeyDown={onKeyDown}
      >
        <span className="quillo-curtain-handle">
          <MoveHorizontalIcon />
        </span>
      </div>
    </div>
  );
}

// The core's difference picture at the canvas size, fitted in; hidden until it has loaded.
function DifferencePicture({ stats, maxHeight }: { stats: ImageStats; maxHeight: number }) {
  const [loaded, setLoaded] = useState<string | null>(null);
  return (
    <img
      className="quillo-pixel-diff"
      src={stats.diffImage!}
      alt="像素差异"
      width={stats.width}
      height={stats.height}
      decoding="async"
      style={{ maxHeight, visibility: loaded === stats.diffImage ? 'visible' : 'hidden' }}
      onLoad={() => setLoaded(stats.diffImage)}
    />
  );
}
