// Redline view of a Word pair: one continuous paper, each paragraph group of the redline block
// model as a heading or a body paragraph, deleted words struck and added words underlined. A
// block of a change selects it; the current change's blocks are outlined. The PDF redline
// draws each page's section with the same paragraphs.
import { useLayoutEffect, useRef } from 'react';
import type { Redline } from './engineTypes';
import { scrollNearest } from './scrolling';

export interface RedlineProps {
  redline: Redline;
  active: number;
  flashNonce: number;
  onSelect: (changeIdx: number) => void;
}

export function RedlineView({ redline, active, flashNonce, onSelect }: RedlineProps) {
  const canvas = useRef<HTMLDivElement>(null);

  useLayoutEffect(() => {
    const first = canvas.current?.querySelector<HTMLElement>('.quillo-rl-block.is-current');
    if (canvas.current && first) scrollNearest(canvas.current, first);
  }, [redline, active, flashNonce]);

  return (
    <div className="quillo-pane quillo-rl-canvas" ref={canvas}>
      <article className="quillo-rl-paper" aria-label="合稿红线">
        <RedlineParagraphs redline={redline} active={active} onSelect={onSelect} />
      </article>
      <div className="quillo-tail" />
    </div>
  );
}

// The paragraph groups of one redline; `active` null marks no block as current.
export function RedlineParagraphs({
  redline,
  active,
  onSelect,
}: {
  redline: Redline;
  active: number | null;
  onSelect: (changeIdx: number) => void;
}) {
  return (
    <>
      {redline.groups.map((group) => {
        const level = redline.blocks[group[0]]?.level ?? 0;
        const blocks = group.flatMap((index, i) => {
          const block = redline.blocks[index];
          const change = block.change;
          const node = (
            <span
              key={index}
              className={`quillo-rl-block${change !== null ? ' is-change' : ''}${change !== null && change === active ? ' is-current' : ''}`}
              data-find=""
              onClick={change === null ? undefined : () => onSelect(change)}
            >
              {block.segments.map((segment, s) => (
                <span key={s} className={segment.type === 'e' ? undefined : `quillo-rl-${segment.type}`}>
                  {segment.text}
                </span>
              ))}
            </span>
          );
          return i === 0 ? [node] : [<br key={`br${index}`} />, node];
        });
        const key = group.join(',');
        if (level >= 1 && level <= 6) {
          const Heading = `h${level}` as 'h1';
          return (
            <Heading key={key} className={`quillo-rl-heading level-${level}`}>
              {blocks}
            </Heading>
          );
        }
        return (
          <p key={key} className="quillo-rl-para">
            {blocks}
          </p>
        );
      })}
    </>
  );
}
