// One PDF page drawn by the core at display width, shown as a picture with the marks of its
// changed lines over it. A new page drops a drawing still on its way.
import { useEffect, useMemo, useRef, useState } from 'react';
import { renderPdfPage } from '../pages/core';
import type { LayoutLine } from '../pages/types';
import type { Segment } from '../workspace/engineTypes';
import { MarksOverlay } from './MarksOverlay';
import { layoutLineBox, pdfMarkBoxes, type MeasureText } from './pdfMarks';
import type { Side } from './sideLines';

export const PDF_PAGE_FAILED = '此页无法预览';
export const DISPLAY_WIDTH = 1250;

// Widths measured in the piece's font at 100 px, a sans-serif face when it names none.
function canvasMeasure(): MeasureText {
  const context = document.createElement('canvas').getContext('2d');
  return (text, font) => {
    if (!context) return text.length;
    context.font = `100px ${font ? `"${font.replace(/["\\]/g, '')}", sans-serif` : 'sans-serif'}`;
    return context.measureText(text).width;
  };
}

export function PdfPageView({
  versionId,
  page,
  layout,
  changeOf,
  segments,
  side,
  activeLine,
  contextLine,
  repeat,
  onSelectLine,
  onFailed,
  scrollIntoView,
  width = DISPLAY_WIDTH,
}: {
  versionId: string;
  page: number;
  layout: readonly LayoutLine[];
  changeOf: ReadonlyMap<number, number>;
  segments: ReadonlyMap<number, readonly Segment[]>;
  side: Side;
  activeLine: number | null;
  contextLine: number | null;
  repeat: number;
  onSelectLine: (line: number) => void;
  onFailed?: () => void;
  scrollIntoView?: (element: HTMLElement) => void;
  width?: number;
}) {
  const key = `${versionId}|${page}|${width}`;
  const [drawn, setDrawn] = useState<{ key: string; path?: string; failed?: boolean } | null>(null);
  const failedRef = useRef(onFailed);
  useEffect(() => {
    failedRef.current = onFailed;
  });

  useEffect(() => {
    let current = true;
    renderPdfPage(versionId, page, width).then(
      (picture) => current && setDrawn({ key, path: picture.path }),
      () => {
        if (!current) return;
        setDrawn({ key, failed: true });
        failedRef.current?.();
      },
    );
    return () => {
      current = false;
    };
  }, [versionId, page, width, key]);

  const measure = useMemo(() => canvasMeasure(), []);
  const boxes = useMemo(
    () => pdfMarkBoxes(layout, changeOf, segments, measure),
    [layout, changeOf, segments, measure],
  );
  const [loadedPath, setLoadedPath] = useState<string | null>(null);
  const shown = drawn?.key === key ? drawn : null;
  if (shown?.failed) return <div className="quillo-orig-message">{PDF_PAGE_FAILED}</div>;
  return (
    <div className="quillo-pdf-stage">
      {(!shown?.path || loadedPath !== shown.path) && <div className="quillo-orig-message">正在绘制…</div>}
      {shown?.path && (
        <img
          className="quillo-slide-picture"
          src={shown.path}
          alt={`原件第 ${page + 1} 页`}
          aria-label={`原件第 ${page + 1} 页`}
          draggable={false}
          onLoad={() => setLoadedPath(shown.path!)}
          onError={() => {
            setDrawn({ key, failed: true });
            failedRef.current?.();
          }}
        />
      )}
      {shown?.path && loadedPath === shown.path && (
        <MarksOverlay
          boxes={boxes}
          side={side}
          activeLine={activeLine}
          contextBox={layoutLineBox(layout, contextLine)}
          scrollKey={`${shown.path}|${activeLine}|${contextLine}|${repeat}`}
          onSelect={onSelectLine}
          scrollIntoView={scrollIntoView}
        />
      )}
    </div>
  );
}
