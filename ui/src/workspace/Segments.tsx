// Inline segments of a changed line: deleted words struck on their colour, added words on
// theirs. With heading styling, a leading "#"… marker is dimmed over however many segments
// it spans.
import type { ReactNode } from 'react';
import type { Segment } from './engineTypes';

const HEADING_MARKER = /^#{1,6} /;

export function headingClass(line: string): string {
  if (line.startsWith('# ')) return 'quillo-h1';
  if (line.startsWith('## ')) return 'quillo-h2';
  return '';
}

export function Segments({
  segments,
  text,
  headings,
}: {
  segments?: readonly Segment[];
  text: string;
  headings: boolean;
}) {
  const list = segments ?? [{ type: 'e' as const, text }];
  let dim = headings
    ? (list
        .map((s) => s.text)
        .join('')
        .match(HEADING_MARKER)?.[0].length ?? 0)
    : 0;
  const out: ReactNode[] = [];
  list.forEach((segment, i) => {
    let rest = segment.text;
    if (dim > 0) {
      const head = rest.slice(0, dim);
      rest = rest.slice(dim);
      dim -= head.length;
      out.push(
        <span key={`m${i}`} className={`quillo-heading-marker quillo-seg-${segment.type}`}>
          {head}
        </span>,
      );
    }
    if (rest === '') return;
    out.push(
      segment.type === 'e' ? (
        <span key={i}>{rest}</span>
      ) : (
        <span key={i} className={`quillo-seg-${segment.type}`}>
          {rest}
        </span>
      ),
    );
  });
  return <>{out}</>;
}
