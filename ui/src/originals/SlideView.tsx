// One slide of a deck version, drawn by the core as an SVG (render_slide), shown as a picture;
// with the slide's lines and its changed lines, the text of changed lines is banded in the
// side's colour and clickable marks lie over it. The drawing is fetched once per version and
// slide; new marks or a new theme only tag and measure again.
import { useCallback, useEffect, useRef, useState } from 'react';
import { invoke, servedText, type CommandName } from '../bridge';
import type { MarkBox } from './measure';
import { MarksOverlay, type ContextBox } from './MarksOverlay';
import { onThemeChange } from './frameDocument';
import type { Side } from './sideLines';
import { measureLineBoxes, tagSlideSvg } from './slideTags';

export const SLIDE_FAILED = '此页无法渲染，可打开原件核对';

// The drawing command's answer: a served SVG and its size in pixels.
interface RenderedSlide {
  url: string;
  width: number;
  height: number;
}

// The side's mark colour as the drawing must hold it (a literal colour, not a variable).
function sideColour(side: Side): string {
  const style = getComputedStyle(document.documentElement);
  return style.getPropertyValue(side === 'before' ? '--del-ink' : '--add-ink').trim() || 'currentColor';
}

interface Tagged {
  src: string;
  svg: string;
  boxes: MarkBox[];
}

export function SlideView({
  versionId,
  index,
  lines,
  changed,
  side,
  activeLine = null,
  contextLine = null,
  repeat = 0,
  onSelectLine,
  onPicture,
  onFailed,
  scrollIntoView,
}: {
  versionId: string;
  index: number;
  lines?: readonly string[];
  changed?: ReadonlySet<number>;
  side: Side;
  activeLine?: number | null;
  contextLine?: number | null;
  repeat?: number;
  onSelectLine?: (line: number) => void;
  // Receives the drawing as shown (SVG text), for the pixel comparison.
  onPicture?: (svg: string) => void;
  onFailed?: () => void;
  scrollIntoView?: (element: HTMLElement) => void;
}) {
  const stage = useRef<HTMLDivElement>(null);
  const [source, setSource] = useState<{ key: string; svg: string } | null>(null);
  const [failedKey, setFailedKey] = useState<string | null>(null);
  const [tagged, setTagged] = useState<Tagged | null>(null);
  const [theme, setTheme] = useState(0);
  const key = `${versionId}|${index}`;
  const failed = failedKey === key;
  const callbacks = useRef({ onPicture, onFailed });
  useEffect(() => {
    callbacks.current = { onPicture, onFailed };
  });

  // Draw. A drawing whose slide changed before it arrived is dropped.
  useEffect(() => {
    let current = true;
    // render_slide joins the command table with the slide renderer.
    invoke<RenderedSlide>('render_slide' as CommandName, { id: versionId, index })
      .then((rendered) => servedText(rendered.url))
      .then((svg) => {
        if (!parseSvg(svg)) throw new Error('not an SVG drawing');
        return svg;
      })
      .then(
        (svg) => {
          if (current) setSource({ key, svg });
        },
        () => {
          if (!current) return;
          setFailedKey(key);
          callbacks.current.onFailed?.();
        },
      );
    return () => {
      current = false;
    };
  }, [versionId, index, key]);

  useEffect(() => onThemeChange(() => setTheme((n) => n + 1)), []);

  // Tag, measure and show: again for new lines, changed lines, side or theme.
  const shownUrl = useRef<string | null>(null);
  const show = useCallback(() => {
    if (!source || source.key !== key || !stage.current) return;
    const svg = parseSvg(source.svg);
    if (!svg) return;
    let boxes: MarkBox[] = [];
    if (lines && changed) {
      tagSlideSvg(svg, lines, changed, sideColour(side));
      boxes = measureLineBoxes(svg, stage.current);
    }
    const text = new XMLSerializer().serializeToString(svg);
    if (shownUrl.current) URL.revokeObjectURL(shownUrl.current);
    shownUrl.current = URL.createObjectURL(new Blob([text], { type: 'image/svg+xml' }));
    setTagged({ src: shownUrl.current, svg: text, boxes });
    callbacks.current.onPicture?.(text);
    // The theme counter only asks for the side's colour again.
  }, [source, key, lines, changed, side, theme]); // eslint-disable-line react-hooks/exhaustive-deps
  useEffect(() => {
    show();
  }, [show]);
  useEffect(
    () => () => {
      if (shownUrl.current) URL.revokeObjectURL(shownUrl.current);
    },
    [],
  );

  if (failed) return <div className="quillo-orig-message">{SLIDE_FAILED}</div>;
  const shown = source?.key === key ? tagged : null;
  const marks = shown && changed ? shown.boxes.filter((box) => changed.has(box.line)) : [];
  const context = contextBox(shown?.boxes ?? [], contextLine);
  return (
    <div ref={stage} className="quillo-slide-stage">
      {!shown && <div className="quillo-orig-message">正在绘制…</div>}
      {shown && (
        <>
          <img
            className="quillo-slide-picture"
            src={shown.src}
            alt={`原幻灯片第 ${index + 1} 页`}
            draggable={false}
          />
          {onSelectLine && (
            <MarksOverlay
              boxes={marks}
              side={side}
              activeLine={activeLine}
              contextBox={context}
              scrollKey={`${shown.src}|${activeLine}|${contextLine}|${repeat}`}
              onSelect={onSelectLine}
              scrollIntoView={scrollIntoView}
            />
          )}
        </>
      )}
    </div>
  );
}

// The drawing's root element; null when the text is not an SVG document.
function parseSvg(text: string): Element | null {
  const parsed = new DOMParser().parseFromString(text, 'image/svg+xml');
  const root = parsed.documentElement;
  if (root.localName !== 'svg' || parsed.getElementsByTagName('parsererror').length > 0) return null;
  return root;
}

// The first box of the context line, as the overlay's scroll anchor.
function contextBox(boxes: readonly MarkBox[], line: number | null): ContextBox | null {
  const box = line === null ? undefined : boxes.find((b) => b.line === line);
  return box ? { left: box.left, top: box.top, bottom: box.bottom } : null;
}
