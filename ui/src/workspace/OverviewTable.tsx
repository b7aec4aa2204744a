// The overview table of three to five versions along the base: one row per base line (and per
// insertion), the other versions' groups under a changed row, a status cell per version and
// the review status. Clicking a letter, a group or a status cell opens that pair.
import { memo, useCallback, useEffect, useLayoutEffect, useRef } from 'react';
import { letterAt } from '../intake/letters';
import type { Overview, OverviewRow, OverviewStatus } from './engineTypes';
import { Segments } from './Segments';
import { scrollToCentre } from './scrolling';

export interface OverviewProps {
  overview: Overview;
  versionIds: readonly string[];
  onlyChanged: boolean;
  selectedKey: string | null;
  focus: { key: string; tick: number } | null;
  scrollTop: number;
  marks?: Record<string, 'ok' | 'doubt'>;
  onSelect: (key: string) => void;
  onJump: (versionId: string, row: OverviewRow) => void;
  onScroll: (top: number) => void;
}

const SYMBOLS: Record<OverviewStatus, string> = { s: '·', m: '~', d: '−', a: '+' };

// The remembered scroll position is written this long after scrolling stops, so scrolling does
// not redraw the table on every frame.
const SCROLL_RECORD_DELAY_MS = 120;

export function summaryText(o: Overview): string {
  const inserted = o.insertBlockCount > 0 ? ` + ${o.insertBlockCount} 处新增` : '';
  return `共 ${o.changedLineCount} 行改动${inserted} · ${o.allChangedCount} 处全部版本有变化（点字母或状态格直达对应并排）`;
}

export function visibleRows(o: Overview, onlyChanged: boolean): OverviewRow[] {
  return onlyChanged ? o.rows.filter((row) => row.changed || row.isHeading) : o.rows;
}

export function OverviewTable(props: OverviewProps) {
  const { overview, versionIds, onlyChanged, focus, scrollTop, onScroll } = props;
  const pane = useRef<HTMLDivElement>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const rows = visibleRows(overview, onlyChanged);
  const letterOf = useCallback((id: string) => letterAt(versionIds.indexOf(id)), [versionIds]);
  const columns = `44px minmax(0, 1fr) repeat(${overview.otherIds.length}, 28px) 58px`;

  // Restore the remembered position when shown and when the base changes.
  useLayoutEffect(() => {
    if (pane.current) pane.current.scrollTop = scrollTop;
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [overview.baseId]);

  useLayoutEffect(() => {
    if (!focus || !pane.current) return;
    const element = pane.current.querySelector<HTMLElement>(`[data-row-key="${CSS.escape(focus.key)}"]`);
    if (element) scrollToCentre(pane.current, element);
  }, [focus]);

  useEffect(() => () => clearTimeout(timer.current), []);

  return (
    <div
      className="quillo-pane quillo-overview"
      ref={pane}
      onScroll={(event) => {
        const top = event.currentTarget.scrollTop;
        clearTimeout(timer.current);
        timer.current = setTimeout(() => onScroll(top), SCROLL_RECORD_DELAY_MS);
      }}
    >
      <div className="quillo-ov-grid" style={{ gridTemplateColumns: columns }}>
        <div className="quillo-ov-head" role="row">
          <span />
          <span className="quillo-ov-summary">{summaryText(overview)}</span>
          {overview.otherIds.map((id) => (
            <span key={id} className="quillo-ov-letter">
              {letterOf(id)}
            </span>
          ))}
          <span>状态</span>
        </div>
        {rows.length === 0 ? (
          <div className="quillo-ov-empty">所有版本与当前基准内容一致，没有检测到改动。</div>
        ) : (
          rows.map((row) => (
            <OverviewLine
              key={row.key}
              row={row}
              selected={row.key === props.selectedKey}
              mark={props.marks?.[row.key]}
              otherIds={overview.otherIds}
              baseLetter={letterOf(overview.baseId)}
              letterOf={letterOf}
              onSelect={props.onSelect}
              onJump={props.onJump}
            />
          ))
        )}
      </div>
      <div className="quillo-tail" />
    </div>
  );
}

interface LineProps {
  row: OverviewRow;
  selected: boolean;
  mark?: 'ok' | 'doubt';
  otherIds: string[];
  baseLetter: string;
  letterOf: (id: string) => string;
  onSelect: (key: string) => void;
  onJump: (versionId: string, row: OverviewRow) => void;
}

const OverviewLine = memo(function OverviewLine({
  row,
  selected,
  mark,
  otherIds,
  baseLetter,
  letterOf,
  onSelect,
  onJump,
}: LineProps) {
  const jump = (id: string) => (event: { stopPropagation(): void }) => {
    event.stopPropagation();
    onJump(id, row);
  };
  const textClass = row.type === 'insert' ? 'is-insert' : row.isHeading ? 'is-heading' : 'is-body';
  return (
    <div
      className={`quillo-ov-row${selected ? ' is-selected' : ''}${row.changed ? ' is-changed' : ''}`}
      data-row-key={row.key}
      role="row"
      onClick={() => onSelect(row.key)}
    >
      <span className={`quillo-ln${row.type === 'insert' ? ' is-insert' : ''}`}>
        {row.type === 'insert' ? '+' : row.baseLineIdx + 1}
      </span>
      <div className={`quillo-ov-text ${textClass}`}>
        <div data-find="">
          <Segments text={row.baseText} headings={row.type !== 'insert'} />
        </div>
        {row.changed && row.groups.length > 0 && (
          <div className="quillo-ov-groups">
            {row.groups.map((group) => (
              <div key={group.key} className={`quillo-ov-group kind-${group.kind}`}>
                {group.versionIds.map((id) => (
                  <button
                    key={id}
                    type="button"
                    className={`quillo-badge${id === otherIds[0] ? ' is-accent' : ''}`}
                    title={`进入 ${baseLetter} ↔ ${letterOf(id)} 并排对照`}
                    onClick={jump(id)}
                  >
                    {letterOf(id)}
                  </button>
                ))}
                <button type="button" className="quillo-ov-group-text" onClick={jump(group.versionIds[0])}>
                  {group.kind === 'm' ? (
                    <Segments segments={group.mergedSegs} text={group.text} headings={false} />
                  ) : group.kind === 'a' ? (
                    `+ ${group.text}`
                  ) : (
                    group.text
                  )}
                </button>
              </div>
            ))}
          </div>
        )}
      </div>
      {otherIds.map((id) => {
        const status = row.statuses[id] ?? 's';
        return (
          <span
            key={id}
            className="quillo-ov-status-cell"
            title={status === 's' ? '与基准相同' : `点击查看 ${baseLetter} ↔ ${letterOf(id)} 并排对照`}
          >
            <button
              type="button"
              className={`quillo-status status-${status}`}
              disabled={status === 's'}
              aria-label={`${letterOf(id)} ${SYMBOLS[status]}`}
              onClick={jump(id)}
            >
              {SYMBOLS[status]}
            </button>
          </span>
        );
      })}
      <span className={`quillo-ov-mark mark-${mark ?? 'none'}`}>
        {row.changed ? (mark === 'ok' ? '已认可' : mark === 'doubt' ? '存疑' : '未判断') : ''}
      </span>
    </div>
  );
});
