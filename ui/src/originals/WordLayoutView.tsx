// One Word version drawn with page layout in an isolated frame, with its changed lines marked:
// inline marks on the changed characters inside the frame, and clickable mark bands over it.
// The document is drawn once per version and side; new marks only unwrap, wrap and re-measure.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import type { Version } from '../intake/types';
import type { Segment } from '../workspace/engineTypes';
import { drawnParagraphs, partText, type DrawnParagraph } from './drawnParagraphs';
import { applyInlineColours, forwardKeys, FRAME_SANDBOX, frameSource, onThemeChange } from './frameDocument';
import { changedRanges } from './inlineAlign';
import { unwrapAll, wrapRanges } from './inlineMarks';
import { fitDrawing, lineBox, type MarkBox } from './measure';
import { MarksOverlay, type ContextBox } from './MarksOverlay';
import { buildParagraphMap, type ParagraphMap } from './paragraphMap';
import { renderDocx } from './renderDocx';
import type { Side } from './sideLines';

export const DRAW_FAILED = '无法绘制此文档，可打开原件核对';

// What the pair view needs to scroll two drawings together.
export interface DrawnDocument {
  map: ParagraphMap;
  // Top of a drawn paragraph in the scroll coordinates of `pane` (the frame's scroll parent).
  paragraphTop: (paragraph: number, pane: HTMLElement) => number | null;
}

interface Drawing {
  doc: Document;
  paragraphs: DrawnParagraph[];
  map: ParagraphMap;
}

export function WordLayoutView({
  version,
  bytes,
  side,
  changeOf,
  segments,
  activeLine,
  contextLine,
  repeat,
  onSelectLine,
  onDrawn,
  scrollIntoView,
}: {
  version: Version;
  bytes: Uint8Array;
  side: Side;
  changeOf: ReadonlyMap<number, number>;
  segments: ReadonlyMap<number, readonly Segment[]>;
  activeLine: number | null;
  contextLine: number | null;
  repeat: number;
  onSelectLine: (line: number) => void;
  onDrawn?: (drawn: DrawnDocument | null) => void;
  scrollIntoView?: (element: HTMLElement) => void;
}) {
  const frame = useRef<HTMLIFrameElement>(null);
  // Parts as they stand after the latest wrapping (unwrapping joins split text nodes).
  const drawingParts = useRef<DrawnParagraph[] | null>(null);
  const [frameDoc, setFrameDoc] = useState<Document | null>(null);
  const [drawing, setDrawing] = useState<Drawing | null>(null);
  const [failed, setFailed] = useState(false);
  // The latest measurement; `seq` counts them, and each one (a new drawing's first layout, new
  // marks, another active or context line, a new size) brings the current mark into view.
  const [layout, setLayout] = useState<{ seq: number; boxes: MarkBox[]; context: ContextBox | null } | null>(
    null,
  );
  const source = useMemo(() => frameSource(side), [side]);
  const lines = version.lines;

  // Draw. A drawing whose inputs changed before it finished is dropped.
  useEffect(() => {
    if (!frameDoc) return;
    let current = true;
    renderDocx(bytes, frameDoc).then(
      () => {
        if (!current) return;
        const paragraphs = drawnParagraphs(frameDoc);
        const map = buildParagraphMap(
          lines ?? [],
          paragraphs.map((p) => p.parts.map(partText)),
        );
        setDrawing({ doc: frameDoc, paragraphs, map });
      },
      () => {
        if (current) setFailed(true);
      },
    );
    return () => {
      current = false;
    };
  }, [frameDoc, bytes, lines]);

  const drawnCallback = useRef(onDrawn);
  useEffect(() => {
    drawnCallback.current = onDrawn;
  });
  useEffect(() => {
    if (!drawing) return;
    drawnCallback.current?.({
      map: drawing.map,
      paragraphTop: (paragraph, pane) => {
        const element = drawing.paragraphs[paragraph]?.elements[0];
        if (!element || !frame.current) return null;
        const frameTop = frame.current.getBoundingClientRect().top - pane.getBoundingClientRect().top;
        return frameTop + pane.scrollTop + element.getBoundingClientRect().top;
      },
    });
    return () => drawnCallback.current?.(null);
  }, [drawing]);

  // The window's shortcuts keep working while the focus is in the frame.
  useEffect(() => (frameDoc ? forwardKeys(frameDoc) : undefined), [frameDoc]);

  // Theme colours of the inline marks, now and on every theme change.
  useEffect(() => {
    if (!frameDoc) return;
    applyInlineColours(frameDoc, side);
    return onThemeChange(() => applyInlineColours(frameDoc, side));
  }, [frameDoc, side]);

  // Fit the drawing to the frame and measure the boxes of the changed lines.
  const measure = useCallback(() => {
    const element = frame.current;
    if (!drawing || !element) return;
    const width = element.clientWidth;
    const height = fitDrawing(drawing.doc, width);
    element.style.height = `${height}px`;
    const paragraphs = drawingParts.current ?? drawing.paragraphs;
    const next: MarkBox[] = [];
    for (const line of changeOf.keys()) {
      const where = drawing.map.get(line);
      const box = where && lineBox(line, where, paragraphs, width, height);
      if (box) next.push(box);
    }
    const focus = contextLine ?? activeLine;
    const where = focus === null ? undefined : drawing.map.get(focus);
    const box = where && lineBox(focus!, where, paragraphs, width, height);
    const context = box ? { left: box.left, top: box.top, bottom: box.bottom } : null;
    setLayout((previous) => ({ seq: (previous?.seq ?? 0) + 1, boxes: next, context }));
  }, [drawing, changeOf, activeLine, contextLine]);

  const measureNow = useRef(measure);
  useEffect(() => {
    measureNow.current = measure;
  });

  // Inline marks: unwrap the previous ones, wrap the current ones, re-measure.
  useEffect(() => {
    if (!drawing) return;
    unwrapAll(drawing.doc);
    const paragraphs = drawnParagraphs(drawing.doc);
    drawingParts.current = paragraphs;
    for (const [line, segs] of segments) {
      if (!changeOf.has(line)) continue;
      const where = drawing.map.get(line);
      const part = where && paragraphs[where.paragraph]?.parts[where.part];
      if (!part) continue;
      const ranges = changedRanges(segs, partText(part));
      if (ranges && ranges.length > 0) wrapRanges(part, ranges);
    }
    measureNow.current();
    return () => unwrapAll(drawing.doc);
  }, [drawing, segments, changeOf]);

  useEffect(() => {
    measure();
  }, [measure]);

  // Re-measure when the frame's width or the drawing's size changes (window resized, late
  // pictures or fonts).
  useEffect(() => {
    const element = frame.current;
    if (!drawing || !element) return;
    let width = element.clientWidth;
    let size = drawing.doc.body.getBoundingClientRect().height;
    const observer = new ResizeObserver(() => {
      const nextWidth = element.clientWidth;
      const nextSize = drawing.doc.body.getBoundingClientRect().height;
      if (nextWidth === width && nextSize === size) return;
      width = nextWidth;
      size = nextSize;
      measure();
    });
    observer.observe(element);
    const wrapper = drawing.doc.querySelector('.docx-wrapper');
    if (wrapper) observer.observe(wrapper);
    return () => observer.disconnect();
  }, [drawing, measure]);

  return (
    <div className="quillo-word-view">
      {failed && <div className="quillo-orig-message">{DRAW_FAILED}</div>}
      {!failed && !drawing && <div className="quillo-orig-message">正在绘制…</div>}
      <div className={`quillo-word-stage${failed ? ' is-failed' : ''}`}>
        <iframe
          ref={frame}
          className="quillo-word-frame"
          title={`${version.name} 排版预览`}
          sandbox={FRAME_SANDBOX}
          srcDoc={source}
          onLoad={(event) => {
            const doc = event.currentTarget.contentDocument;
            if (doc) doc.title = `${version.name} 排版预览`;
            setFrameDoc(doc);
          }}
        />
        {drawing && layout && (
          <MarksOverlay
            boxes={layout.boxes}
            side={side}
            activeLine={activeLine}
            contextBox={layout.context}
            scrollKey={`${layout.seq}|${repeat}`}
            bottomBorder={false}
            onSelect={onSelectLine}
            scrollIntoView={scrollIntoView}
          />
        )}
      </div>
    </div>
  );
}
