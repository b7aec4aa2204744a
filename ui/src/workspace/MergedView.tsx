// Merged one-column view: unchanged lines once, each change as its left line on the deletion
// band and its right line on the addition band, with the other versions' treatment of the same
// base line ("同组参照") when an overview is at hand.
import { memo, useLayoutEffect, useMemo, useRef } from 'react';
import type { RowLines } from './useRowLines';
import type { AlignRow, Overview, PairDiff } from './engineTypes';
import { chunked, chunkUnchanged, ROW_CHUNK } from './chunks';
import { chunkOfChange, escapeHtml, LazyChunks } from './LazyChunks';
import { lineRowsByBase, sameGroupNote } from './sameGroupNote';
import { headingClass, Segments } from './Segments';
import { scrollToFraction } from './scrolling';

export interface MergedProps {
  diff: PairDiff;
  leftLines: readonly string[];
  rightLines: readonly string[];
  // Lines fetched by range: a chunk is drawn once its rows' lines are here.
  rowLines?: RowLines;
  active: number;
  flashNonce: number;
  changedLinesOnly: boolean;
  overview: Overview | null;
  versionIds: readonly string[];
  leftId: string;
  rightId: string;
  onSelect: (changeIdx: number) => void;
}

// The height of a one-line row (14 px at line height 1.78), for chunks not drawn yet.
const ROW_HEIGHT = 25;

const joined = (segments: { text: string }[] | undefined, line: string) =>
  segments ? segments.map((s) => s.text).join('') : line;

// The find items of rows not drawn, in the order the drawn rows would give them.
function mirrorRows(rows: readonly AlignRow[], p: MergedProps): string {
  const item = (text: string) => `<span data-find="">${escapeHtml(text)}</span>`;
  let html = '';
  for (const row of rows) {
    if (row.changeIdx === null) {
      html += item(
        row.rightIdx !== null ? (p.rightLines[row.rightIdx] ?? '') : (p.leftLines[row.leftIdx ?? 0] ?? ''),
      );
      continue;
    }
    if (row.leftIdx !== null)
      html += item(joined(row.kind === 'm' ? row.segsA : undefined, p.leftLines[row.leftIdx] ?? ''));
    if (row.rightIdx !== null)
      html += item(joined(row.kind === 'm' ? row.segsB : undefined, p.rightLines[row.rightIdx] ?? ''));
  }
  return html;
}

// Where the current change's first row sits: this far down the pane.
const CHANGE_POSITION = 0.3;

export function MergedView(props: MergedProps) {
  const { diff, active, flashNonce, changedLinesOnly, overview, leftId, rightId } = props;
  const pane = useRef<HTMLDivElement>(null);
  const rows = changedLinesOnly ? diff.rows.filter((row) => row.kind !== 's') : diff.rows;
  const byBase = useMemo(
    () => (overview && overview.baseId === leftId ? lineRowsByBase(overview) : null),
    [overview, leftId],
  );
  const chunks = chunked(rows, ROW_CHUNK);
  const pinned = chunkOfChange(rows, active, ROW_CHUNK);
  // The current change is scrolled to once its chunk can be drawn.
  const pinnedReady = pinned === null || !props.rowLines || props.rowLines.ready(chunks[pinned].rows);

  useLayoutEffect(() => {
    const first = pane.current?.querySelector<HTMLElement>(`[data-first-of="${active}"]`);
    if (pane.current && first) scrollToFraction(pane.current, first, CHANGE_POSITION);
  }, [active, flashNonce, leftId, rightId, changedLinesOnly, pinnedReady]);

  return (
    <div className="quillo-pane quillo-merged-pane" ref={pane}>
      <div className="quillo-merged">
        <LazyChunks
          chunks={chunks}
          pinned={pinned}
          rowHeight={ROW_HEIGHT}
          draw={(chunkRows) => <MergedChunk {...props} rows={chunkRows} byBase={byBase} />}
          mirror={(chunkRows) => mirrorRows(chunkRows, props)}
          ready={props.rowLines?.ready}
          request={props.rowLines?.request}
        />
      </div>
      <div className="quillo-tail" />
    </div>
  );
}

interface ChunkProps extends MergedProps {
  rows: readonly AlignRow[];
  byBase: ReturnType<typeof lineRowsByBase> | null;
}

const MergedChunk = memo(function MergedChunk(props: ChunkProps) {
  const { rows, leftLines, rightLines, active, flashNonce, byBase, versionIds, leftId, rightId } = props;
  return (
    <div className="quillo-chunk">
      {rows.map((row, i) => {
        const key = `${row.leftIdx}:${row.rightIdx}`;
        if (row.changeIdx === null) {
          const text = row.rightIdx !== null ? rightLines[row.rightIdx] : leftLines[row.leftIdx ?? 0];
          return (
            <div key={key} className="quillo-merged-row">
              <span className="quillo-ln">{(row.leftIdx ?? 0) + 1}</span>
              <span className="quillo-sign" />
              <span className={`quillo-text ${headingClass(text ?? '')}`} data-find="">
                <Segments text={text ?? ''} headings />
              </span>
            </div>
          );
        }
        const change = row.changeIdx;
        const current = change === active;
        const first = i === 0 || rows[i - 1].changeIdx !== change;
        const last = i === rows.length - 1 || rows[i + 1].changeIdx !== change;
        const rightLine = row.rightIdx !== null ? (rightLines[row.rightIdx] ?? '') : null;
        const note =
          byBase && row.leftIdx !== null
            ? sameGroupNote(byBase.get(row.leftIdx), versionIds, leftId, rightId, rightLine)
            : null;
        const classes = ['quillo-merged-change'];
        if (current) classes.push('is-current', 'has-bar');
        if (current && first) classes.push('is-first');
        if (current && last) classes.push('is-last');
        return (
          <div
            key={key}
            className={classes.join(' ')}
            data-first-of={first ? change : undefined}
            onClick={() => props.onSelect(change)}
          >
            {row.leftIdx !== null && (
              <div className="quillo-merged-row is-del">
                <span className="quillo-ln">{row.leftIdx + 1}</span>
                <span className="quillo-sign">−</span>
                <span className="quillo-text" data-find="">
                  <Segments
                    segments={row.kind === 'm' ? row.segsA : undefined}
                    text={leftLines[row.leftIdx] ?? ''}
                    headings
                  />
                </span>
              </div>
            )}
            {row.rightIdx !== null && (
              <div className="quillo-merged-row is-add">
                <span className="quillo-ln">{row.rightIdx + 1}</span>
                <span className="quillo-sign">+</span>
                <span className="quillo-text" data-find="">
                  <Segments
                    segments={row.kind === 'm' ? row.segsB : undefined}
                    text={rightLine ?? ''}
                    headings
                  />
                </span>
              </div>
            )}
            {note && <div className="quillo-group-note">同组参照：{note}</div>}
            {current && flashNonce > 0 && <span key={flashNonce} className="quillo-flash" />}
          </div>
        );
      })}
    </div>
  );
}, chunkUnchanged);
