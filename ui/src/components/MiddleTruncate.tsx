import { useLayoutEffect, useRef, useState } from 'react';
import { fitMiddle } from './truncate';

let canvas: HTMLCanvasElement | null = null;

function measure(text: string, font: string): number {
  canvas ??= document.createElement('canvas');
  const context = canvas.getContext('2d');
  if (!context) return 0;
  context.font = font;
  return context.measureText(text).width;
}

// A one-line label that drops graphemes from the middle when it does not fit, measured in its
// own font and refitted when resized. `title` (the full path or name) is its tooltip.
export function MiddleTruncate({
  text,
  title,
  className,
}: {
  text: string;
  title?: string;
  className?: string;
}) {
  const ref = useRef<HTMLSpanElement>(null);
  const [shown, setShown] = useState(text);

  useLayoutEffect(() => {
    const element = ref.current;
    if (!element) return;
    const fit = () => {
      const width = element.clientWidth;
      if (width <= 0) return setShown(text);
      const font = getComputedStyle(element).font;
      setShown(fitMiddle(text, (label) => measure(label, font) <= width));
    };
    fit();
    const observer = new ResizeObserver(fit);
    observer.observe(element);
    return () => observer.disconnect();
  }, [text]);

  return (
    <span
      ref={ref}
      className={`quillo-truncate ${className ?? ''}`}
      title={title ?? text}
      data-full-text={text}
    >
      {shown}
    </span>
  );
}
