// Side-by-side view: every diff row as a left and a right cell (line number, sign, text). With
// sync on (or one side only) one pane scrolls both sides; with sync off each side has its own
// pane. The current change carries a bar, ring lines and the flash; a click selects a change.
import { memo, useLayoutEffect, useRef } from 'react';
import type { RowLines } from './useRowLines';
import type { AlignRow, PairDiff } from './engineTypes';
import { ROW_CHUNK, chunked, chunkUnchanged } from './chunks';
import { chunkOfChange, escapeHtml, LazyChunks } from './LazyChunks';
import { headingClass, Segments } from './Segments';
import { scrollNearest } from './scrolling';

type SideLetter = 'a' | 'b';

// The height of a one-line row, for chunks not drawn yet.
const ROW_HEIGHT = 21.6;

const cellText = (row: AlignRow, side: SideLetter, p: SideBySideProps): string | null => {
  const index = side === 'a' ? row.leftIdx : row.rightIdx;
  if (index === null) return null;
  const segments = row.kind === 'm' ? (side === 'a' ? row.segsA : row.segsB) : undefined;
  return segments
    ? segments.map((s) => s.text).join('')
    : ((side === 'a' ? p.leftLines : p.rightLines)[index] ?? '');
};

// The find items of rows not drawn, in the order their cells would give them.
function mirrorRows(rows: readonly AlignRow[], sides: string, p: SideBySideProps): string {
  let html = '';
  for (const row of rows)
    for (const side of sides as Iterable<SideLetter>) {
      const text = cellText(row, side, p);
      if (text === null) continue;
      const index = side === 'a' ? row.leftIdx : row.rightIdx;
      html += `<span data-find="${escapeHtml(`${p.findPrefix ?? ''}${side}${index}`)}">${escapeHtml(text)}</span>`;
    }
  return html;
}

export interface SideBySideProps {
  diff: PairDiff;
  leftLines: readonly string[];
  rightLines: readonly string[];
  // Lines fetched by range: a chunk is drawn once its rows' lines are here.
  rowLines?: RowLines;
  active: number;
  flashNonce: number;
  sync: boolean;
  onlyChanges: boolean;
  headings: boolean;
  single?: SideLetter;
  findPrefix?: string;
  // Changes when the compared versions change, so the view scrolls to the change again.
  versionsKey: string;
  onSelect: (changeIdx: number) => void;
}

export function SideBySideView(props: SideBySideProps) {
  const { diff, active, flashNonce, sync, onlyChanges, single, versionsKey } = props;
  const panes = useRef<(HTMLDivElement | null)[]>([]);
  const rows = onlyChanges ? diff.rows.filter((row) => row.kind !== 's') : diff.rows;
  const shared = sync || single !== undefined;
  const chunks = chunked(rows, ROW_CHUNK);
  const pinned = chunkOfChange(rows, active, ROW_CHUNK);
  // The current change is scrolled to once its chunk can be drawn.
  const pinnedReady = pinned === null || !props.rowLines || props.rowLines.ready(chunks[pinned].rows);

  useLayoutEffect(() => {
    for (const pane of panes.current.slice(0, shared ? 1 : 2)) {
      const first = pane?.querySelector<HTMLElement>(`[data-first-of="${active}"]`);
      if (pane && first) scrollNearest(pane, first);
    }
  }, [active, flashNonce, versionsKey, sync, onlyChanges, single, shared, pinnedReady]);

  const sides: string[] = shared ? [single ?? 'ab'] : ['a', 'b'];
  return (
    <div className={`quillo-sbs ${shared ? 'is-shared' : 'is-split'}`}>
      {sides.map((paneSides, i) => (
        <div
          key={paneSides}
          className="quillo-pane"
          ref={(element) => {
            panes.current[i] = element;
          }}
        >
          <LazyChunks
            chunks={chunks}
            pinned={pinned}
            rowHeight={ROW_HEIGHT}
            draw={(chunkRows) => <RowChunk {...props} rows={chunkRows} sides={paneSides} barSide={i === 0} />}
            mirror={(chunkRows) => mirrorRows(chunkRows, paneSides, props)}
            ready={props.rowLines?.ready}
            request={props.rowLines?.request}
          />
          <div className="quillo-tail" />
        </div>
      ))}
    </div>
  );
}

interface ChunkProps extends SideBySideProps {
  rows: readonly AlignRow[];
  sides: string;
  barSide: boolean;
}

// Rows are drawn in chunks the browser may skip while they are off screen.
const RowChunk = memo(function RowChunk({ rows, sides, barSide, ...props }: ChunkProps) {
  return (
    <div className="quillo-chunk">
      {rows.map((row, i) => {
        const change = row.changeIdx;
        const current = change !== null && change === props.active;
        const first = change !== null && (i === 0 || rows[i - 1].changeIdx !== change);
        const last = change !== null && (i === rows.length - 1 || rows[i + 1].changeIdx !== change);
        const classes = ['quillo-sbs-row', `kind-${row.kind}`];
        if (change !== null) classes.push('is-change');
        if (current) classes.push('is-current', ...(barSide ? ['has-bar'] : []));
        if (current && first) classes.push('is-first');
        if (current && last) classes.push('is-last');
        return (
          <div
            key={`${row.leftIdx}:${row.rightIdx}`}
            className={classes.join(' ')}
            data-first-of={first ? change : undefined}
            onClick={change === null ? undefined : () => props.onSelect(change)}
          >
            {[...sides].map((side) => (
              <Cell key={side} row={row} side={side as SideLetter} {...props} />
            ))}
            {current && props.flashNonce > 0 && <span key={props.flashNonce} className="quillo-flash" />}
          </div>
        );
      })}
    </div>
  );
}, chunkUnchanged);

function Cell({
  row,
  side,
  leftLines,
  rightLines,
  headings,
  findPrefix = '',
}: SideBySideProps & { row: AlignRow; side: SideLetter }) {
  const index = side === 'a' ? row.leftIdx : row.rightIdx;
  if (index === null) return <div className={`quillo-cell side-${side} is-empty`} />;
  const text = (side === 'a' ? leftLines : rightLines)[index] ?? '';
  const changed = row.kind !== 's';
  const segments = row.kind === 'm' ? (side === 'a' ? row.segsA : row.segsB) : undefined;
  return (
    <div className={`quillo-cell side-${side}${changed ? ' is-changed' : ''}`}>
      <span className="quillo-ln">{index + 1}</span>
      <span className="quillo-sign">{changed ? (side === 'a' ? '−' : '+') : ''}</span>
      <span
        className={`quillo-text ${headings ? headingClass(text) : ''}`}
        data-find={`${findPrefix}${side}${index}`}
      >
        <Segments segments={segments} text={text} headings={headings} />
      </span>
    </div>
  );
}
